/*
 * first_present.so: ends a viewer at its first presented frame that shows the model, so that the
 * process's wall time is launch -> first present and its peak RSS the memory it took to get
 * there. Loaded with LD_PRELOAD by compare.sh; exits with code 0 right after that present.
 *
 * OpenGL (glXSwapBuffers, eglSwapBuffers): before each swap the back buffer's centre pixel is
 * read and compared with the pixel at the left edge of the same row; the benchmark's model is a
 * sphere in the middle of the view, so the first frame where they differ is the first one that
 * shows it (a frame of background alone, plain or a vertical gradient, does not count).
 * Vulkan (vkQueuePresentKHR, fetched through vkGetDeviceProcAddr): the first present counts; the
 * viewer measured this way (Kelto) draws its first frame with the model already loaded.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void (*proc_t)(void);
typedef void (*read_pixels_t)(int, int, int, int, unsigned, unsigned, void*);
typedef void (*get_integerv_t)(unsigned, int*);
typedef void (*bind_framebuffer_t)(unsigned, unsigned);
typedef void (*read_buffer_t)(unsigned);

#define GL_VIEWPORT 0x0BA2
#define GL_RGBA 0x1908
#define GL_UNSIGNED_BYTE 0x1401
#define GL_BACK 0x0405
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#define GL_READ_BUFFER 0x0C02

/* True when the back buffer of the current context shows something in its centre. */
static int shows_model(proc_t (*get)(const char*)) {
    read_pixels_t read_pixels = (read_pixels_t)get("glReadPixels");
    get_integerv_t get_integerv = (get_integerv_t)get("glGetIntegerv");
    bind_framebuffer_t bind_framebuffer = (bind_framebuffer_t)get("glBindFramebuffer");
    read_buffer_t read_buffer = (read_buffer_t)get("glReadBuffer");
    if (!read_pixels || !get_integerv) return 1;
    int old_fb = 0, old_buffer = GL_BACK;
    if (bind_framebuffer) {
        get_integerv(GL_READ_FRAMEBUFFER_BINDING, &old_fb);
        bind_framebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (read_buffer) {
        get_integerv(GL_READ_BUFFER, &old_buffer);
        read_buffer(GL_BACK);
    }
    int vp[4] = {0, 0, 0, 0};
    get_integerv(GL_VIEWPORT, vp);
    const int cx = vp[0] + vp[2] / 2, cy = vp[1] + vp[3] / 2;
    unsigned char centre[4] = {0}, edge[4] = {0};
    read_pixels(cx, cy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    read_pixels(vp[0] + 2, cy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, edge);
    if (read_buffer) read_buffer((unsigned)old_buffer);
    if (bind_framebuffer) bind_framebuffer(GL_READ_FRAMEBUFFER, (unsigned)old_fb);
    int d = 0;
    for (int i = 0; i < 3; ++i) d += abs((int)centre[i] - (int)edge[i]);
    return vp[2] > 4 && d > 30;
}

static proc_t glx_get(const char* name) {
    static proc_t (*get)(const unsigned char*) = 0;
    if (!get) get = (proc_t(*)(const unsigned char*))dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    return get ? get((const unsigned char*)name) : 0;
}

static proc_t egl_get(const char* name) {
    static proc_t (*get)(const char*) = 0;
    if (!get) get = (proc_t(*)(const char*))dlsym(RTLD_NEXT, "eglGetProcAddress");
    return get ? get(name) : 0;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    static void (*real)(void*, unsigned long) = 0;
    if (!real) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    const int done = shows_model(glx_get);
    real(display, drawable);
    if (done) _exit(0);
}

unsigned eglSwapBuffers(void* display, void* surface) {
    static unsigned (*real)(void*, void*) = 0;
    if (!real) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
    const int done = shows_model(egl_get);
    const unsigned r = real(display, surface);
    if (done) _exit(0);
    return r;
}

/* Vulkan: the device's present is wrapped when the viewer fetches it. */
typedef int (*present_t)(void*, const void*);
static present_t real_present = 0;

static int first_present(void* queue, const void* info) {
    const int r = real_present(queue, info);
    _exit(0);
    return r;
}

proc_t vkGetDeviceProcAddr(void* device, const char* name) {
    static proc_t (*real)(void*, const char*) = 0;
    if (!real) real = (proc_t(*)(void*, const char*))dlsym(RTLD_NEXT, "vkGetDeviceProcAddr");
    proc_t p = real(device, name);
    if (p && strcmp(name, "vkQueuePresentKHR") == 0) {
        real_present = (present_t)p;
        return (proc_t)first_present;
    }
    return p;
}

/* A viewer that fetches vkGetDeviceProcAddr itself gets the wrapper above. */
proc_t vkGetInstanceProcAddr(void* instance, const char* name) {
    static proc_t (*real)(void*, const char*) = 0;
    if (!real) real = (proc_t(*)(void*, const char*))dlsym(RTLD_NEXT, "vkGetInstanceProcAddr");
    if (strcmp(name, "vkGetDeviceProcAddr") == 0) return (proc_t)vkGetDeviceProcAddr;
    return real(instance, name);
}

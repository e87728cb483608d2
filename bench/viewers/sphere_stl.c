/*
 * sphere_stl: writes a binary STL of exactly N facets for the viewer benchmark: a sphere of
 * radius 50 about the origin made of S x R quads (two facets each, with their own normals),
 * plus, when N is not 2 x S x R, small facets hidden at its centre.
 *
 *   cc -O2 -o sphere_stl sphere_stl.c -lm && ./sphere_stl 1000000 s1m.stl
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void point(int s, int r, int S, int R, float p[3]) {
    const double lon = 2.0 * M_PI * s / S, lat = M_PI * r / R - M_PI / 2;
    p[0] = (float)(50.0 * cos(lat) * cos(lon));
    p[1] = (float)(50.0 * cos(lat) * sin(lon));
    p[2] = (float)(50.0 * sin(lat));
}

static void facet(FILE* f, const float a[3], const float b[3], const float c[3]) {
    float rec[12];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) n[i] = len > 0 ? n[i] / len : 0;
    memcpy(rec, n, 12);
    memcpy(rec + 3, a, 12);
    memcpy(rec + 6, b, 12);
    memcpy(rec + 9, c, 12);
    const uint16_t attr = 0;
    fwrite(rec, 4, 12, f);
    fwrite(&attr, 2, 1, f);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FACETS OUT.stl\n", argv[0]);
        return 2;
    }
    const long n = atol(argv[1]);
    const int R = (int)floor(sqrt(n / 4.0)) > 0 ? (int)floor(sqrt(n / 4.0)) : 1;
    const int S = (int)(n / (2L * R));
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 1;
    char header[80] = "sphere_stl";
    fwrite(header, 1, 80, f);
    const uint32_t count = (uint32_t)n;
    fwrite(&count, 4, 1, f);
    long written = 0;
    for (int r = 0; r < R && written + 2 <= n; ++r)
        for (int s = 0; s < S && written + 2 <= n; ++s) {
            float a[3], b[3], c[3], d[3];
            point(s, r, S, R, a);
            point(s + 1, r, S, R, b);
            point(s + 1, r + 1, S, R, c);
            point(s, r + 1, S, R, d);
            facet(f, a, b, c);
            facet(f, a, c, d);
            written += 2;
        }
    for (; written < n; ++written) {
        const float a[3] = {0, 0, 0}, b[3] = {0.01f, 0, 0}, c[3] = {0, 0.01f, 0};
        facet(f, a, b, c);
    }
    return fclose(f) == 0 ? 0 : 1;
}

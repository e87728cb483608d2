// lib3mf's C interface as the 3MF reader and writer use it: one owning handle that releases its
// instance, and one check that turns a failed call into MeshFormatError with lib3mf's reason.
// Only model/threemf_*.cpp include this; lib3mf's headers go no further.
#pragma once

#include "model/mesh_formats.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <string>

namespace kelto {

class Lib3mfHandle {
public:
    Lib3mfHandle() = default;
    ~Lib3mfHandle() {
        if (handle_) NMR::lib3mf_release(handle_);
    }
    Lib3mfHandle(const Lib3mfHandle&) = delete;
    Lib3mfHandle& operator=(const Lib3mfHandle&) = delete;

    NMR::PLib3MFBase* get() const { return handle_; }
    NMR::PLib3MFBase** out() { return &handle_; }

private:
    NMR::PLib3MFBase* handle_ = nullptr;
};

// Raises MeshFormatError("3MF: " + lib3mf's message) when `result` is not LIB3MF_OK.
inline void lib3mf_check(LIB3MFRESULT result, NMR::PLib3MFBase* instance) {
    if (result == LIB3MF_OK) return;
    DWORD code = 0;
    LPCSTR text = nullptr;
    NMR::lib3mf_getlasterror(instance, &code, &text);
    throw MeshFormatError("3MF: " + std::string(text && *text ? text : "lib3mf のエラー") + " (" + std::to_string(code) + ")");
}

}  // namespace kelto

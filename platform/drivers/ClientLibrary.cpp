#include "drivers/ClientLibrary.h"

namespace drivers {

sys::LibraryLoadError ClientLoadError(const char* kind, const std::string& name, const sys::LibraryLoadError& cause) {
    // The loader's own text, without the generic prefix DynamicLibrary puts before it.
    const std::string message = cause.what();
    const std::string prefix = "cannot load library \"" + name + "\": ";
    const std::string detail = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    return sys::LibraryLoadError(std::string(kind) + " client library \"" + name + "\" could not be loaded: " + detail);
}

}  // namespace drivers

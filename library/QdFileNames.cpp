/*
 * Splits path text into folder, name and extension, treating "\", "/" and ":" alike as separators.
 */
#include "QdFileNames.h"

namespace {

std::string::size_type NamePartStart(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NamePartStart(path)); }

std::string ExtractFileBaseName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const std::string::size_type dot = path.rfind('.');
    // A dot before the name part belongs to a folder, so ChangeFileExt("v1.2/tool", ".dtc") gives
    // "v1.2/tool.dtc".
    if (dot == std::string::npos || dot < NamePartStart(path)) return path + extension;
    return path.substr(0, dot) + extension;
}

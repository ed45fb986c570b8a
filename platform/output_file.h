// Files the platform writes for the user (screenshots, text dumps) inside one
// folder: never through a link, and never over a file in part.
#pragma once

#include <string>

namespace platform {

// True when name is one plain file name: not empty, no '/', not "." or "..".
bool IsPlainFileName(const std::string& name);

// Writes bytes as the file name in directory ("" for the current one): a
// temporary file of ours beside it, then renamed over it (replace) or linked
// to the name only while it is free (no replace). A link under the name is
// replaced, never followed. False with the path and the reason in *error.
bool WriteFileIn(const std::string& directory, const std::string& name, const std::string& bytes,
                 bool replace, std::string* error);

}  // namespace platform

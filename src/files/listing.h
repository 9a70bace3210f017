#pragma once
// The folder listing of files.h, of a folder held rather than named.
#include <string>
#include <vector>

#include "files/files.h"
#include "platform.h"

namespace nuvel::files {

Result<std::vector<FolderEntry>> list_folder(const platform::Folder& folder,
                                             std::vector<std::string>* not_utf8 = nullptr);

}  // namespace nuvel::files

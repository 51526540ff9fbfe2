#pragma once
// Path names as UTF-8 strings, joined and split as text: the bytes of a name
// pass through as they are, and nothing asks the file system. "/" separates
// names; on Windows "\" does too, and a drive prefix ("C:") belongs to the
// folder part. Joined paths use "/".

#include <string>
#include <string_view>

namespace quillo {

// name inside folder, with one separator between them. An empty folder gives
// name, and so does a name from the root ("/x"). On Windows a name on
// another drive ("D:x", "D:/x") is taken as it is, and a name from the root
// or on the folder's own drive keeps that drive ("C:x" in "C:/a" is "C:/a/x").
std::string JoinPath(std::string_view folder, std::string_view name);

// The last name in path; "" when path ends in a separator or is a root.
std::string PathFileName(std::string_view path);

// path without its last name and the separators before that name; a root
// ("/", "C:", "C:/") stays as it is, and a bare name gives "".
std::string PathParent(std::string_view path);

// The file name's extension, from its last "." on: ".gz" for "a.tar.gz".
// None ("") for a name without a ".", one whose only "." leads it
// (".bashrc"), and for "." and "..".
std::string PathExtension(std::string_view path);

// The file name without its extension.
std::string PathStem(std::string_view path);

// path with extension (given with its ".") in place of its own, or added
// when it has none.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// Whether name can name a file of its own in a folder here: not empty, not
// "." or "..", no separator and no control character; on Windows also none
// of < > : " | ? *, no "." or space at the end (Windows drops them) and no
// device name (CON, NUL, COM1, LPT1, ... with any extension).
bool IsPlainFileName(std::string_view name);

}  // namespace quillo

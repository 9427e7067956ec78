/*
 * Maps errno values to DOS error numbers and builds the DosError that carries the number and its
 * text. error_from_errno is the whole path: it looks for the parent directory where that matters,
 * dos_error_number picks the number, and make_error joins the text with the DOS path.
 */
#include "platform/dos/error_map.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace dos {

namespace {

struct ErrorText {
  int number;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {kReturnWithoutCall, "RETURN without GOSUB"},
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kFileAlreadyExists, "File already exists"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kRenameAcrossDisks, "Rename across disks"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

// The directory part by text alone: "/srv/a" gives "/srv", "/a" gives "/" and a bare name gives
// ".".
std::string parent_of(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

}  // namespace

int dos_error_number(int host_errno, bool parent_exists) {
  switch (host_errno) {
    case ENOENT:
      return parent_exists ? kFileNotFound : kPathNotFound;
    // A file in the place of a directory, or a loop of links, means that the way to the name
    // failed, so no parent check is needed.
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EROFS:
      return kPermissionDenied;
    case EXDEV:
      return kRenameAcrossDisks;
    case EIO:
      return kDeviceIoError;
    default:  // EACCES, EPERM, EISDIR, EBUSY, ETXTBSY and the rest
      return kPathFileAccessError;
  }
}

std::string dos_error_text(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  return "Error " + std::to_string(number);
}

DosError make_error(int number, std::string_view dos_path) {
  std::string what = dos_error_text(number);
  if (!dos_path.empty()) {
    what += ": ";
    what += dos_path;
  }
  return DosError(number, what);
}

DosError error_from_errno(int host_errno, std::string_view dos_path, const std::string& host_path) {
  // host_errno is a copy, so the stat below may overwrite errno without harm. ENOENT is the one
  // value whose answer depends on the parent, and the others skip the extra call.
  bool parent_exists = true;
  if (host_errno == ENOENT) {
    struct stat st;
    parent_exists = ::stat(parent_of(host_path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return make_error(dos_error_number(host_errno, parent_exists), dos_path);
}

}  // namespace dos

/*
 * Sorts errno values into the program's classes of I/O errors and throws each one as an Error
 * carrying its message, the path and the raw errno. Values outside the classes get a numbered
 * message.
 */
#include "platform/posix/ioerror.h"

#include <cerrno>

#include "text/error.h"

namespace platform::posix {

namespace {

int IoCodeOfErrno(int err) {
    switch (err) {
        case ENOENT:
            return kIoFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case EISDIR:
        case ELOOP:
            return kIoBadPath;
        case EMFILE:
        case ENFILE:
            return kIoTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
            return kIoAccessDenied;
        case ENOSPC:
        case EDQUOT:
            return kIoDiskFull;
        default:
            return -1;
    }
}

}  // namespace

std::string IoMessageOfErrno(int err) {
    const int code = IoCodeOfErrno(err);
    // ENOSPC, for example, becomes disk full, while EIO has no class and is shown by its number.
    if (code < 0) return NumberedIoMessage(err);
    return IoMessage(code);
}

void ThrowIoError(int err, const std::string& path) {
    throw Error(IoMessageOfErrno(err), path, err);
}

}  // namespace platform::posix

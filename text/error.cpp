/*
 * Turns I/O codes and the exception being handled into the Japanese text shown to the user.
 */
#include "text/error.h"

#include <new>
#include <stdexcept>

std::string NumberedIoMessage(long long code) {
    return "I/O エラー (" + std::to_string(code) + ")";
}

std::string IoMessage(int ioCode) {
    // Codes without a case, negative ones included, fall through to the numbered form, so 103
    // gives "I/O エラー (103)".
    switch (ioCode) {
        case kIoFileNotFound:
            return "ファイルが見つかりません";
        case kIoBadPath:
            return "ファイル名の指定が間違っています";
        case kIoTooManyOpenFiles:
            return "オープンしたファイルが多すぎます";
        case kIoAccessDenied:
            return "ファイルへのアクセスが拒否されました";
        case kIoReadPastEnd:
            return "ファイルの末尾以降を読み込みました";
        case kIoDiskFull:
            return "ディスクがいっぱいです";
        default:
            return NumberedIoMessage(ioCode);
    }
}

ShownError DescribeCurrentException() {
    try {
        // Rethrows the current exception so the clauses below can sort it. Error is caught first
        // so its message and path are kept; every other type shows without a path.
        throw;
    } catch (const Error& e) {
        return {e.Message(), e.Path()};
    } catch (const std::bad_alloc&) {
        return {kOutOfMemoryMessage, {}};
    } catch (const std::length_error&) {
        // A container asked for more than it can ever hold.
        return {kOutOfMemoryMessage, {}};
    } catch (...) {
        return {"予期しないエラーが発生しました", {}};
    }
}

// What a peer sends the control socket: any bytes, read as a request line
// and, as the import command does, as its argument.
#include "exchange/exchange.h"
#include "exchange/importrequest.h"
#include "fuzzsupport.h"
#include "integration/request.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A small room, so that both ends of the bound are reached.
    constexpr qint64 Room = 64;
    const Request r = parseRequest(bytes, Room);
    const qsizetype end = bytes.indexOf('\n');
    fuzz::require((r.state == Request::Complete) == (end >= 0 && end < Room),
                  "a request is complete exactly when its line ends within the room");
    fuzz::require(r.state != Request::TooLong || bytes.size() >= Room,
                  "only a full room is too long");
    if (r.state == Request::Complete) {
        fuzz::require(!r.name.contains(QLatin1Char(' ')), "a command name holds no blank");
        fuzz::require(r.name.size() + r.argument.size() <= end, "the parts come from the line");
    }

    const exchange::ImportRequest i = exchange::parseImportRequest(QString::fromUtf8(bytes));
    fuzz::require(i.ok != !i.refusal.isEmpty(), "a refusal says why, an acceptance nothing");
    if (i.ok) {
        fuzz::require(i.file.size() <= exchange::MaxImportBytes, "an accepted file fits");
        fuzz::require(i.name.size() <= exchange::MaxImportName, "an accepted name fits");
        // What the command sends for it, the copy reads the same.
        const exchange::ImportRequest again =
            exchange::parseImportRequest(exchange::importRequest(i.dir, i.name, i.file));
        fuzz::require(again.ok && again.file == i.file && again.name == i.name &&
                          again.dir == i.dir,
                      "a request survives writing and reading");
    }
    return 0;
}

// Slot decoding: any bytes as a phrase file, read by the library's load and
// by the start-up load of the five sets.
#include "fuzzsupport.h"
#include "store/store.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put(store::Store::fileName(6), data, size);
    fuzz::put(store::Store::fileName(3), data, size);
    store::Store s(fuzz::folder());
    s.loadBackup();
    try {
        s.ShuTop();
    } catch (const store::Failure&) {
        fuzz::require(false, "a regular set file of any content loads");
    }
    for (int n : {3, 6}) {
        const store::PhraseTable& t = s.table(n);
        for (int k = 1; k <= (n == 6 ? 100 : 30); ++k) {
            fuzz::require(t[k].size() == store::FieldLength, "every slot reads as one field");
            fuzz::require(!t[k].contains(QChar(0)), "no zero character is ever shown or sent");
            // What the row shows, and what a save of it would store.
            const QString row = store::shown(t[k]);
            fuzz::require(row.size() <= store::FieldLength, "a row is at most a field");
        }
        // Encoding for a save goes character by character through text
        // with broken bytes: two rows.
        for (int k : {1, 2})
            (void)store::toGbk(store::shown(t[k]));
    }
    return 0;
}

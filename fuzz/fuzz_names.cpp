// The name check: reserved marks found wherever they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool expected = false;
    // The reference answer is true when any of the four marks appears anywhere in the text;
    // hasSpecialChars must agree exactly, and abort signals a mismatch.
    for (const QChar c : name)
        expected |= c == u'【' || c == u'】' || c == u'↑' || c == u'↓';
    if (Names::hasSpecialChars(name) != expected)
        std::abort();
    return 0;
}

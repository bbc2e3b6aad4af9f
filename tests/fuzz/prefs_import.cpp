// The save document of `heave --import`: whatever it accepts writes back as the same document, and reads
// back as the same values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/store/SaveDocument.h"

using namespace heave;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    const std::optional<MemoryPrefStore> values =
        SaveDocument::Read(std::string_view(reinterpret_cast<const char*>(data), size), reason);
    if (!values) {
        if (reason.empty() || reason.find('\n') != std::string::npos) fuzz::Broken();
        return 0;
    }
    const std::string written = SaveDocument::Write(*values, "fuzz");
    const std::optional<MemoryPrefStore> again = SaveDocument::Read(written, reason);
    if (!again || SaveDocument::Write(*again, "fuzz") != written) fuzz::Broken();
    return 0;
}

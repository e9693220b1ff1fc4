// Fuzzes the progress store's reader. The first byte picks the form: the
// input as a whole file (as a damaged disk gives it), or the input as the
// payload of a file sealed with the build's key (as a faulty writer with a
// valid checksum gives it). Whatever the file, opening ends in values or in
// a damaged copy kept aside, and a save after it reads back what was saved.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/progress_store.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> body(data + 1, data + size);
    const std::vector<std::uint8_t> file =
        data[0] & 1 ? engine::FileProgressStore::sealPayload(body, data[0]) : body;

    fuzzing::OneFolderFiles files;
    files.files["/f/progress.dat"] = std::string(file.begin(), file.end());
    engine::FileProgressStore store("/f/progress.dat", files);
    if (!store.openError().empty()) __builtin_trap();
    const bool damaged = !store.damagedCopy().empty();
    if (damaged == (files.files.count("/f/progress.dat") != 0)) __builtin_trap();
    // Every kind of merge against whatever was read.
    store.setMergeRules([](const std::string& key) {
        return key.size() % 3 == 0   ? engine::MergeRule::kHighest
               : key.size() % 3 == 1 ? engine::MergeRule::kUnion
                                     : engine::MergeRule::kLastSaved;
    });
    store.setInt("DAYS", 3);
    store.setInt("NowDAYS", 2);
    store.save();
    if (!store.lastSaveOk()) __builtin_trap();
    engine::FileProgressStore reread("/f/progress.dat", files);
    if (!reread.damagedCopy().empty() || !reread.openError().empty()) __builtin_trap();
    // What this instance set and saved is what a restart reads, merged or not.
    for (const char* key : {"DAYS", "NowDAYS"})
        if (reread.getInt(key, 0) != store.getInt(key, 0)) __builtin_trap();
    return 0;
}

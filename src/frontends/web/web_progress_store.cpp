/*
 * Keeps the bytes of a progress file as checked text in two slots of the browser's storage, with
 * the engine's file store working on a copy in a folder between them. Reading decodes both slots,
 * picks the newest intact entry and places its bytes where the file store looks. A save does the
 * same reading first, lets the file store merge and write its file, then encodes that file into
 * the other slot. The entry's text serves as its identity throughout: comparing it with the text
 * read, placed or known before tells whether decoding or writing can be skipped.
 */
#include "frontends/web/web_progress_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"
#include "frontends/web/browser.h"

namespace frontends::web {
namespace {

namespace fs = std::filesystem;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and cuts them into four 6-bit indexes; '=' stands where
// the input ran out. The single byte 0x41 gives v = 0x410000, indexes 16 and 16, so "QQ==".
std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Accepts '=' only as the last one or two characters of the text; anywhere else valueOf() gives -1
// and the text is refused. "QQ==" has pad 2 and v = 0x410000, so just the byte 0x41 comes out.
// Empty text is valid and gives no bytes. After a refusal `out` may hold the groups decoded so
// far.
bool fromBase64(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Refuses a last group such as "QQ=Q", where the third character is padding but the fourth
        // is not.
        if (pad == 1 && text[i + 2] == '=') return false;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            const int d = k >= 4 - pad ? 0 : valueOf(c);
            if (d < 0) return false;
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return true;
}

// The 64-bit FNV-1a hash, its product wrapping modulo 2^64, written as 16 hex digits with leading
// zeros; the 17th char of the buffer is the terminator. It detects damage to an entry.
std::string checkOf(const std::string& text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Whether the engine's file store reads these bytes as an intact file.
bool intactFile(const fs::path& folder, const std::string& bytes) {
    // The probe gets an emptied folder of its own, so trying out an entry never touches the
    // progress.dat that file_ works on. Errors in `ec` need no look: if the folder is not there,
    // the write below fails and the entry counts as not intact.
    std::error_code ec;
    fs::remove_all(folder / "check", ec);
    fs::create_directories(folder / "check", ec);
    const fs::path probe = folder / "check" / "progress.dat";
    if (!writeFile(probe, bytes)) return false;
    const engine::FileProgressStore store(probe);
    const bool intact = store.damagedCopy().empty();
    fs::remove_all(folder / "check", ec);
    return intact;
}

}  // namespace

std::string WebProgressStore::encodeEntry(std::uint64_t generation, const std::string& fileBytes) {
    const std::string body = std::to_string(generation) + ":" + toBase64(fileBytes);
    return body + ":" + checkOf(body);
}

// The hash is compared before anything is parsed. At most 19 digits are taken for the generation,
// as 9999999999999999999 still fits in 64 bits and the sum below cannot overflow. `generation` is
// set only on success, but `fileBytes` may already have changed when false is returned.
bool WebProgressStore::decodeEntry(const std::string& text, std::uint64_t& generation,
                                   std::string& fileBytes) {
    const std::size_t first = text.find(':');
    const std::size_t last = text.rfind(':');
    if (first == std::string::npos || first == last || first == 0 || first > 19) return false;
    const std::string body = text.substr(0, last);
    if (checkOf(body) != text.substr(last + 1)) return false;
    std::uint64_t g = 0;
    for (std::size_t i = 0; i < first; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        g = g * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (!fromBase64(text.substr(first + 1, last - first - 1), fileBytes)) return false;
    generation = g;
    return true;
}

WebProgressStore::WebProgressStore(std::string prefix, engine::MergeRules rules,
                                   std::filesystem::path folder)
    : prefix_(std::move(prefix)), folder_(std::move(folder)) {
    try {
        readSlots(true);
        foundDamaged_ = !keptAside_.empty() || keepSlot_[0] || keepSlot_[1];
        placeNewest();
    } catch (...) {
        newest_ = -1;
    }
    // Made only after placeNewest(), because the file store reads its file while it is being
    // constructed.
    file_ = std::make_unique<engine::FileProgressStore>(folder_ / "progress.dat");
    file_->setMergeRules(std::move(rules));
}

WebProgressStore::~WebProgressStore() = default;

void WebProgressStore::setValueRules(engine::ValueRules rules) { file_->setValueRules(std::move(rules)); }

void WebProgressStore::readSlots(bool keepDamaged) {
    int best = -1;
    std::uint64_t bestGeneration = 0;
    std::string texts[2], bytes[2];
    for (int slot = 0; slot < 2; ++slot) {
        std::optional<std::string> text = browser::storageGet(slotKey(slot));
        if (!text) {
            keepSlot_[slot] = false;
            known_[slot].clear();
            continue;
        }
        // An entry read before is not decoded again.
        std::uint64_t g = knownGeneration_[slot];
        // `g` starts as the known generation, so the shortcut for unchanged text leaves it right;
        // `bytes` stays empty in that case and is filled further down if this slot wins.
        if ((!known_[slot].empty() && *text == known_[slot]) ||
            (decodeEntry(*text, g, bytes[slot]) && intactFile(folder_, bytes[slot]))) {
            keepSlot_[slot] = false;
            known_[slot] = *text;
            knownGeneration_[slot] = g;
            // With equal generations slot 0 wins, as the comparison is strict; `best < 0` lets
            // even an entry of generation 0 be chosen.
            if (best < 0 || g > bestGeneration) {
                best = slot;
                bestGeneration = g;
            }
            texts[slot] = std::move(*text);
            continue;
        }
        known_[slot].clear();
        if (!keepDamaged) continue;
        // Kept aside first; only then may the slot be written again.
        std::string aside = prefix_ + ".damaged-" + browser::timeStamp();
        // Two entries kept within the same second would get the same name; a name already in use
        // gets -2, -3 and so on.
        for (int n = 2; browser::storageGet(aside); ++n)
            aside = prefix_ + ".damaged-" + browser::timeStamp() + "-" + std::to_string(n);
        if (browser::storageSet(aside, *text)) {
            browser::storageRemove(slotKey(slot));
            keptAside_ += (keptAside_.empty() ? "" : " ") + aside;
            keepSlot_[slot] = false;
        } else {
            // Not kept: the slot must not be written over.
            keepSlot_[slot] = true;
        }
    }
    newest_ = best;
    generation_ = bestGeneration;
    if (best < 0) {
        newestText_.clear();
        newestBytes_.clear();
    } else if (texts[best] != newestText_) {
        // No bytes yet means the entry was recognised by its text alone, so it is decoded now that
        // they are needed.
        if (bytes[best].empty()) decodeEntry(texts[best], bestGeneration, bytes[best]);
        newestText_ = std::move(texts[best]);
        newestBytes_ = std::move(bytes[best]);
    }
}

bool WebProgressStore::placeNewest() {
    if (newest_ >= 0 && newestText_ == placedText_) return true;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Forgotten before the file is touched: if the write below fails, the next call must not take
    // the file for one that holds this entry.
    placedText_.clear();
    const fs::path file = folder_ / "progress.dat";
    if (newest_ < 0) {
        fs::remove(file, ec);
        return !ec;
    }
    if (!writeFile(file, newestBytes_)) return false;
    placedText_ = newestText_;
    return true;
}

std::int32_t WebProgressStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    return file_->getInt(key, defaultValue);
}

void WebProgressStore::setInt(const std::string& key, std::int32_t value) {
    file_->setInt(key, value);
    try {
        unsaved_.insert(key);
    } catch (...) {
        // Out of memory: the value is still saved by a save that succeeds.
    }
}

void WebProgressStore::saveWaiting() {
    if (!waiting_) return;
    // Cleared before saving, so when the page leaves first and the lock is granted later, the
    // second call does nothing. The listener may also ask for a new save.
    waiting_ = false;
    saveNow();
    if (listener_) listener_(true);
}

void WebProgressStore::storageChanged(const std::string& key) {
    // A key of null (the storage cleared) reaches here empty: both slots are read.
    if (!key.empty() && key != slotKey(0) && key != slotKey(1)) return;
    try {
        // Passing false keeps this from writing to the browser's storage: damaged entries are
        // neither moved nor removed here.
        readSlots(false);
        // With no intact entry left, as after the storage was cleared, nothing is taken up and
        // this tab's values stay as they are.
        if (newest_ >= 0 && placeNewest()) file_->takeUpStored();
    } catch (...) {
    }
}

void WebProgressStore::save() {
    if (waiting_) return;  // the save that waits takes this value too
    // True means the page will call saveWaiting() later; false means there is no lock to wait for,
    // and the save is carried out here.
    if (browser::requestSaveLock(prefix_)) {
        waiting_ = true;
        return;
    }
    saveNow();
    if (listener_) listener_(false);
}

void WebProgressStore::saveNow() {
    try {
        lastSaveError_ = writeEntry();
    } catch (...) {
        lastSaveError_ = "out of memory while saving the progress";
    }
    if (lastSaveError_.empty()) {
        // Emptied only on success, so keys set before several failed saves in a row gather here
        // until one reaches the storage.
        unsaved_.clear();
        return;
    }
    // The file store's file no longer holds the newest entry, and what this
    // tab set stays its own for the next save to write.
    placedText_.clear();
    for (const std::string& key : unsaved_) file_->setInt(key, file_->getInt(key, 0));
}

std::string WebProgressStore::writeEntry() {
    // What any tab saved last is what the file store merges with.
    readSlots(true);
    if (!placeNewest()) return "the progress could not be put together in memory";
    file_->save();
    std::string bytes;
    if (!file_->lastSaveOk()) return file_->lastSaveError();
    if (!readFile(file_->path(), bytes)) return "the progress could not be read back in memory";
    // Never the slot of the newest intact entry, nor one holding a damaged
    // entry that could not be kept aside.
    int target = -1;
    // With the newest entry in slot 0 this picks slot 1. With no intact entry it picks slot 0, or
    // slot 1 if slot 0 must be kept. If the newest is in slot 1 and slot 0 must be kept, no target
    // is left and the save fails.
    for (int slot = 0; slot < 2 && target < 0; ++slot)
        if (slot != newest_ && !keepSlot_[slot]) target = slot;
    if (target < 0) {
        engine::Log::debug("not saving the progress: a damaged entry that could not be kept aside is in the way");
        return "a damaged entry that could not be kept aside is in the way";
    }
    // If slot 1 holds the newest entry with generation 7, slot 0 is now written with 8 and wins
    // the next reading; the first entry of all gets 1.
    const std::uint64_t next = newest_ < 0 ? 1 : generation_ + 1;
    std::string text = encodeEntry(next, bytes);
    std::string why;
    if (!browser::storageSet(slotKey(target), text, &why)) {
        engine::Log::debug("the browser refused to store the progress: " + why);
        return why;
    }
    // Changed only once the storage has accepted the text, so a refused save leaves these fields
    // describing the entry that is still the newest. The file already holds exactly these bytes,
    // hence placedText_: the next save need not place them again unless another tab has saved
    // meanwhile. `text` is moved from last, after its copies are made.
    newest_ = target;
    generation_ = next;
    known_[target] = text;
    knownGeneration_[target] = next;
    placedText_ = text;
    newestText_ = std::move(text);
    newestBytes_ = std::move(bytes);
    return {};
}

}  // namespace frontends::web

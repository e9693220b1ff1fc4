/*
 * Carries values from a JSON settings object into an object's fields, one key at a time, in passes
 * chosen by the mode. Plain settings are taken in the Read pass alone; a field whose key is absent
 * or whose value is refused keeps what it had, so defaults survive. References need two passes:
 * Read turns a name into an index, and Resolve turns that index into a pointer. Faults are
 * collected as messages instead of stopping the pass, so one reading can report several.
 */
#include "engine/binder.h"

#include "engine/utf.h"

namespace engine {

// The key is noted as consumed before the lookup, so a key that is asked for but absent counts
// too. Null means absent or not reading, and callers treat both as nothing to do.
const nlohmann::json* Binder::value(const char* key) {
    if (mode_ != Mode::Read || !settings_ || !settings_->is_object()) return nullptr;
    consumed_.emplace_back(key);
    auto it = settings_->find(key);
    return it == settings_->end() ? nullptr : &*it;
}

// With path "a/b" and key "size" the message starts "a/b/size: ". Without an error list the
// message is dropped.
void Binder::error(const char* key, const std::string& message) {
    if (errors_) errors_->push_back(path_ + "/" + key + ": " + message);
}

void Binder::setting(const char* key, bool& v) {
    if (auto* j = value(key)) {
        if (j->is_boolean())
            v = j->get<bool>();
        else
            error(key, "expected true or false");
    }
}

void Binder::setting(const char* key, std::int32_t& v) {
    if (auto* j = value(key)) {
        // The type is tested first because get would convert a fraction: 3.0 is stored as a
        // floating-point number and is refused. The range is compared in 64 bits before narrowing,
        // so 3000000000 is an error and does not wrap to a negative number.
        if (j->is_number_integer() && j->get<std::int64_t>() >= INT32_MIN &&
            j->get<std::int64_t>() <= INT32_MAX)
            v = j->get<std::int32_t>();
        else
            error(key, "expected a whole number");
    }
}

void Binder::setting(const char* key, float& v) {
    if (auto* j = value(key)) {
        if (j->is_number())
            v = j->get<float>();
        else
            error(key, "expected a number");
    }
}

void Binder::setting(const char* key, std::string& v) {
    if (auto* j = value(key)) {
        if (j->is_string())
            v = j->get<std::string>();
        else
            error(key, "expected a string");
    }
}

void Binder::setting(const char* key, std::u16string& v) {
    if (auto* j = value(key)) {
        if (j->is_string())
            v = utf8ToUtf16Lossy(j->get<std::string>());
        else
            error(key, "expected a string");
    }
}

void Binder::setting(const char* key, Rect& v) {
    auto* j = value(key);
    if (!j) return;
    if (!j->is_array() || j->size() != 4) {
        error(key, "expected a rectangle [x, y, w, h]");
        return;
    }
    // Numbers are gathered here and copied to `v` only after every check, so a bad fourth element
    // cannot leave a half-changed rectangle.
    float c[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*j)[i].is_number()) {
            error(key, "expected a rectangle [x, y, w, h] of numbers");
            return;
        }
        c[i] = (*j)[i].get<float>();
    }
    // Written as a negated "both are at least 0" so that a NaN, which fails every comparison,
    // would be refused too.
    if (!(c[2] >= 0 && c[3] >= 0)) {
        error(key, "a rectangle's width and height cannot be negative");
        return;
    }
    v = {c[0], c[1], c[2], c[3]};
}

void Binder::setting(const char* key, Color& v) {
    auto* j = value(key);
    if (!j) return;
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
        // Starting at 1 makes a colour of three components opaque.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].is_number()) {
                error(key, "colour components must be numbers");
                return;
            }
            c[i] = (*j)[i].get<float>();
        }
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    if (j->is_string()) {
        const std::string s = j->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned long bits = 0;
            bool ok = true;
            for (std::size_t i = 1; i < s.size(); ++i) {
                char ch = s[i];
                int d = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
                // A bad digit is shifted in as 0 and the loop goes on; `ok` is what keeps the
                // result from being used.
                if (d < 0) ok = false;
                bits = (bits << 4) | static_cast<unsigned long>(d < 0 ? 0 : d);
            }
            if (ok) {
                // Six digits get an alpha of FF, so both forms unpack alike: "#ff8000" becomes
                // ff8000ff, giving 1, about 0.502, 0 and 1.
                if (s.size() == 7) bits = (bits << 8) | 0xFF;
                v = {static_cast<float>((bits >> 24) & 0xFF) / 255.0f,
                     static_cast<float>((bits >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((bits >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(bits & 0xFF) / 255.0f};
                return;
            }
        }
    }
    error(key, "expected a colour: [r, g, b, a] or \"#rrggbb\"");
}

// Returns the object's index, or -1 for no reference. An absent optional key gives -1 without an
// error; a name that is unknown or shared by several objects is an error even when the reference
// is optional.
int Binder::readRef(const char* key, bool required) {
    auto* j = value(key);
    if (!j) {
        if (required) error(key, "this reference is required: name the object it points to");
        return -1;
    }
    if (!j->is_string()) {
        error(key, "expected the name of an object of this screen");
        return -1;
    }
    const std::string name = j->get<std::string>();
    int count = 0;
    int index = host_.findObject(name, count);
    if (index < 0) {
        error(key, "no object named \"" + name + "\" in this screen");
        return -1;
    }
    if (count > 1) {
        error(key, "\"" + name + "\" names " + std::to_string(count) +
                       " objects of this screen; a reference needs a unique name");
        return -1;
    }
    return index;
}

// The index stored in `r` by Read is what Resolve looks up, so the same ObjectRef must go through
// Read first. An index of -1 resolves to null.
void Binder::ref(const char* key, ObjectRef& r, bool required) {
    switch (mode_) {
        case Mode::Read:
            r.index_ = readRef(key, required);
            break;
        case Mode::Validate:
            break;
        case Mode::Resolve:
            r.ptr_ = r.index_ >= 0 ? host_.built(r.index_) : nullptr;
            break;
    }
}

}  // namespace engine

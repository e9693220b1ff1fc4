#pragma once
// Binder: the one place where a component lists its layout settings and its
// references to other objects of the screen. The same `bind` runs three ways:
//   Read     when a layout is loaded: JSON values into fields, names into
//            layout positions, every fault recorded with its JSON path;
//   Validate after every object of the layout exists: component references
//            are checked against the objects they name;
//   Resolve  on every screen build: positions into the new screen's objects.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Reference to an object of the same screen, set in the layout by name.
class ObjectRef {
public:
    Object* get() const { return ptr_; }
    Object* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool set() const { return index_ >= 0; }

private:
    friend class Binder;
    int index_ = -1;
    Object* ptr_ = nullptr;
};

// Reference to the first component of type T on a named object (or its
// children).
template <typename T>
class ComponentRef {
public:
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool set() const { return index_ >= 0; }

private:
    friend class Binder;
    int index_ = -1;
    T* ptr_ = nullptr;
};

// What a Binder needs of the layout it works on.
class BinderHost {
public:
    virtual ~BinderHost() = default;
    // Read: position of the object with this name; `count` gets how many
    // objects of the layout carry it. -1 when none.
    virtual int findObject(const std::string& name, int& count) const = 0;
    // Validate: the layout's prototype object at a position.
    virtual const Object* prototype(int index) const = 0;
    // Resolve: the new screen's object at a position.
    virtual Object* built(int index) const = 0;
};

class Binder {
public:
    enum class Mode { Read, Validate, Resolve };

    // `settings` (Read only) is the component's JSON object, `path` its JSON
    // path for messages; faults are appended to `errors`.
    Binder(Mode mode, const BinderHost& host, const nlohmann::json* settings = nullptr,
           std::string path = {}, std::vector<std::string>* errors = nullptr)
        : mode_(mode), host_(host), settings_(settings), path_(std::move(path)), errors_(errors) {}

    Mode mode() const { return mode_; }
    bool reading() const { return mode_ == Mode::Read; }

    void setting(const char* key, bool& v);
    void setting(const char* key, std::int32_t& v);
    void setting(const char* key, float& v);
    void setting(const char* key, std::string& v);
    void setting(const char* key, std::u16string& v);
    void setting(const char* key, Color& v);
    // [x, y, w, h] in canvas pixels, the size not negative.
    void setting(const char* key, Rect& v);

    void ref(const char* key, ObjectRef& r, bool required = false);

    template <typename T>
    void ref(const char* key, ComponentRef<T>& r, bool required = false) {
        switch (mode_) {
            case Mode::Read:
                r.index_ = readRef(key, required);
                break;
            case Mode::Validate:
                if (r.index_ >= 0) {
                    const Object* o = host_.prototype(r.index_);
                    if (!o || !o->template getComponentInChildren<T>())
                        error(key, "the object named here has no component of the kind this "
                                   "reference needs");
                }
                break;
            case Mode::Resolve:
                r.ptr_ = r.index_ >= 0 ? host_.built(r.index_)->template getComponentInChildren<T>()
                                       : nullptr;
                break;
        }
    }

    // Whether the settings hold `key` (Read mode; false otherwise).
    bool has(const char* key) const {
        return settings_ && settings_->is_object() && settings_->contains(key);
    }
    // A fault of the component's own settings, reported at `key` (Read mode).
    void error(const char* key, const std::string& message);

    // Keys of the settings object that bind() read; the rest are unknown.
    const std::vector<std::string>& consumed() const { return consumed_; }

private:
    const nlohmann::json* value(const char* key);
    int readRef(const char* key, bool required);

    Mode mode_;
    const BinderHost& host_;
    const nlohmann::json* settings_;
    std::string path_;
    std::vector<std::string>* errors_;
    std::vector<std::string> consumed_;
};

}  // namespace engine

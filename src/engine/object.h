#pragma once
// Object: a named node of a screen with an active switch, children,
// components and a rectangle on the 1080x1920 canvas.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"

namespace engine {

class Engine;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

struct Vec2 {
    float x = 0, y = 0;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    bool activeSelf() const { return activeSelf_; }
    // Active and every ancestor active (and not destroyed).
    bool activeInHierarchy() const { return live_; }
    // Switching an object on runs awake/onEnable of its components (and of its
    // active children) at once and queues their start; switching it off runs
    // onDisable at once.
    void setActive(bool on);

    bool destroyed() const { return destroyed_; }

    Object* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Object>>& children() const { return children_; }

    // Canvas rectangle from the layout; `offset` moves it (the shake uses it).
    const Rect& rect() const { return rect_; }
    // Moves and sizes the object where the layout put it elsewhere (a screen's
    // arrangement for a small view); its children keep their own rectangles.
    void setRect(const Rect& r) { rect_ = r; }
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o) { offset_ = o; }
    // Rectangle as drawn: own rect moved by the offsets of the object and its
    // ancestors.
    Rect worldRect() const;

    // Receives taps (and so blocks taps to what lies behind it) even without a
    // button.
    bool tapTarget() const { return tapTarget_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <typename T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its children depth-first (active or not).
    template <typename T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }

    // Attaches a component at run time (the letter effects are added so). If
    // the object is active it wakes at once.
    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto* raw = new T(std::forward<Args>(args)...);
        attach(std::unique_ptr<Component>(raw), "");
        return raw;
    }
    void attach(std::unique_ptr<Component> c, std::string typeName);


private:
    friend class Engine;
    friend class Component;

    friend class Layout;
    friend struct LayoutReader;
    void refreshLive(bool parentLive);
    void collectLiveChange(bool parentLive, std::vector<Object*>& changed);
    std::shared_ptr<Object> cloneTree(Engine& engine, std::vector<Object*>& flat) const;
    void goLive();
    void goDead();
    std::shared_ptr<Object> detachChild(Object* child);

    Engine* engine_;
    std::string name_;
    bool activeSelf_ = true;
    bool live_ = false;
    bool destroyed_ = false;
    bool tapTarget_ = false;
    bool kept_ = false;  // a root kept across screen loads
    Object* parent_ = nullptr;
    Rect rect_;
    Vec2 offset_;
    std::vector<std::shared_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A weak reference to an object that may be destroyed: lock() gives nullptr
// once it is.
class ObjectHandle {
public:
    ObjectHandle() = default;
    explicit ObjectHandle(Object* o) {
        if (o) ptr_ = o->weak_from_this();
    }
    Object* lock() const {
        auto sp = ptr_.lock();
        return sp && !sp->destroyed() ? sp.get() : nullptr;
    }
    explicit operator bool() const { return lock() != nullptr; }

private:
    std::weak_ptr<Object> ptr_;
};

}  // namespace engine

#pragma once
// Component: behaviour attached to an Object.
//
// Hooks, as the engine calls them:
//   awake      once, when the object first becomes active (whether or not the
//              component is enabled), run at once;
//   onEnable   at once, each time the component becomes live (object active
//              and component enabled);
//   onDisable  at once, each time it stops being live (also when its object is
//              destroyed or its screen unloaded);
//   start      once, after the routine that made it live has returned and
//              before its first update, so a component switched on in the
//              middle of a page build sees the finished build;
//   update     once per frame while live, after its start.
// Components are created from layouts by cloning a configured prototype
// (see ComponentRegistry); `bind` lists the settings and references.

#include <string>

#include "engine/frame_clock.h"

namespace engine {

class Object;
class Engine;
class Binder;

class Component {
public:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDestroy() {}
    // The object was tapped (it is a button or a tap target); runs for every
    // live component of the tapped object.
    virtual void onTap() {}
    // When this component's update next changes anything by itself (the
    // picture, a sound, the trace, the store), asked after a frame: a time of
    // the frame clock, the clock's present time (or less) when the very next
    // frame does, kNoChange when only input (or a change elsewhere, which
    // reports itself) sets it going. A component whose update changes
    // nothing keeps the default.
    virtual ClockTime nextChange() const { return kNoChange; }

    // Settings and object references of the component, read from a layout
    // (and re-pointed at the new screen's objects on every build).
    virtual void bind(Binder&) {}

    // Copy of the configured prototype; made by ComponentRegistry.
    virtual Component* clone() const = 0;

    bool enabled() const { return enabled_; }
    // Enabling a component on an active object runs onEnable at once (and
    // awake first if its object never woke); disabling runs onDisable.
    void setEnabled(bool on);

    // Whether the object is active in the hierarchy and the component enabled.
    bool live() const;

    Object& object() const { return *object_; }
    Engine& engine() const;
    const std::string& typeName() const { return typeName_; }

private:
    friend class Object;
    friend class Engine;
    friend class ComponentRegistry;

    // The one place where a component comes to life and leaves it: awake on
    // the first call, then onEnable (and a queued start) when it is enabled on
    // a live object; `wake` is a no-op for one already live.
    void wake();
    void sleep();

    Object* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool wasLive_ = false;
};

// Gives a component type its clone(); derive as `class X : public
// ComponentOf<X>`.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
public:
    Component* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

}  // namespace engine

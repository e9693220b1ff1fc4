// Placeholder; the headless driver lands with the engine core.
namespace frontends::headless {}

#pragma once
// The question an MDI child asks about its unsaved work when the program is left.

namespace foundation {

/// An MDI child that may hold unsaved work. Leaving the program asks every such child its question
/// before it closes any window, so that a "No" leaves every window as it was.
class UnsavedWorkWindow
{
public:
    virtual ~UnsavedWorkWindow() = default;
    /// Asks the window's question about its unsaved work; true when it may close, and then the
    /// close that follows does not ask again.
    virtual bool agreeToClose() = 0;
    /// The close agreed to does not happen: the next close asks again.
    virtual void closeCancelled() = 0;
};

} // namespace foundation

#pragma once
// Names for the value boxes, which have no visible label on the window: a screen reader reads these in
// place of one. They are set through the system's dynamic annotation, so the system's own accessible
// objects for the boxes keep everything else (value, role, state) as they are, and only once a screen
// reader first asks for any object of the window: a start without one does none of this work.

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/main_window_layout.h"

namespace regtweak {

struct BoxName {
    Control control;
    std::string_view name;
};

inline constexpr std::array<BoxName, 5> kBoxNames{{
    {Control::Memo1, "Описание параметра"},
    {Control::Edit1, "Буквы скрываемых дисков"},
    {Control::Edit3, "Задержка вывода меню, мс"},
    {Control::Edit2, "Время ожидания служб, мс"},
    {Control::ListBox1, "Разрешённые программы"},
}};

// Where the names go: the system's annotation (IAccPropServices), or a test's record of it.
class NameAnnotation {
public:
    virtual ~NameAnnotation() = default;
    NameAnnotation() = default;
    NameAnnotation(const NameAnnotation&) = delete;
    NameAnnotation& operator=(const NameAnnotation&) = delete;

    // S_OK, or the system's reason the name could not be given or taken off.
    virtual HRESULT Name(HWND box, std::string_view name) = 0;
    virtual HRESULT Clear(HWND box) = 0;
};

// The system's annotation service; throws when it cannot be had.
std::unique_ptr<NameAnnotation> SystemNameAnnotation();

class BoxNames {
public:
    using Factory = std::function<std::unique_ptr<NameAnnotation>()>;
    explicit BoxNames(Factory factory = SystemNameAnnotation) : factory_(std::move(factory)) {}
    ~BoxNames() { Clear(); }
    BoxNames(const BoxNames&) = delete;
    BoxNames& operator=(const BoxNames&) = delete;

    // A screen reader asked the window or any of its controls for an object (WM_GETOBJECT): the first
    // time, every box that exists among window's children is named.
    void ObjectRequested(HWND window) noexcept;
    // A child of the window was created (WM_PARENTNOTIFY): once names are in use, a box is named at once.
    void ChildCreated(HWND child) noexcept;
    // Takes the names off the boxes, while they still exist.
    void Clear() noexcept;

    // Why the boxes, or one of them, have no name: the first failure, empty while none. The window
    // works on without the names, so this is the one place that still knows.
    const std::string& Failure() const noexcept { return failure_; }

private:
    void NameIfBox(HWND control) noexcept;
    void Fail(std::string why) noexcept;

    Factory factory_;
    std::unique_ptr<NameAnnotation> annotation_;
    std::vector<HWND> named_;
    bool requested_ = false;
    std::string failure_;
};

}  // namespace regtweak

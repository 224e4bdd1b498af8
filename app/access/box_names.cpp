#include "app/access/box_names.h"

#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/win32/com_ptr.h"
#include "app/win32/com_scope.h"
#include "app/win32/system_library.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

class AccPropNameAnnotation final : public NameAnnotation {
public:
    AccPropNameAnnotation() {
        // CoCreateInstance needs COM entered on the calling thread, so this has to come first.
        StayInCom();
        IAccPropServices* services = nullptr;
        const HRESULT created = ComLibrary().Get<decltype(CoCreateInstance)>("CoCreateInstance")(
            CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
            reinterpret_cast<void**>(&services));
        if (FAILED(created)) throw std::runtime_error(SystemMessage(static_cast<std::uint32_t>(created)));
        services_.reset(services);
    }

    HRESULT Name(HWND box, std::string_view name) override {
        return services_->SetHwndPropStr(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                         Widen(name).c_str());
    }
    HRESULT Clear(HWND box) override {
        MSAAPROPID name = PROPID_ACC_NAME;
        // Object id, child id and property must match those given in Name, or the name set there
        // stays in place.
        return services_->ClearHwndProps(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    }

private:
    ComPtr<IAccPropServices> services_;
};

// The control with this id anywhere below the window: the description pane sits inside its frame.
HWND DescendantWithId(HWND window, int id) {
    // GetDlgItem looks at direct children only; the enumeration below also reaches controls nested
    // deeper.
    if (const HWND child = GetDlgItem(window, id)) return child;
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != s.id) return TRUE;
            s.found = child;
            // FALSE ends the enumeration, so the first match is kept.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::unique_ptr<NameAnnotation> SystemNameAnnotation() {
    return std::make_unique<AccPropNameAnnotation>();
}

void BoxNames::ObjectRequested(HWND window) noexcept {
    if (requested_) return;
    // Set before the factory runs, so a failed attempt is not repeated on every later request.
    requested_ = true;
    try {
        annotation_ = factory_();
    } catch (const std::exception& e) {
        // Without the service the boxes stay unnamed, as they were; the window works on.
        Fail(e.what());
        return;
    } catch (...) {
        Fail("the annotation service could not be had");
        return;
    }
    for (const BoxName& box : kBoxNames) {
        const HWND control = DescendantWithId(window, ControlIdOf(box.control));
        if (control != nullptr) NameIfBox(control);
    }
}

void BoxNames::ChildCreated(HWND child) noexcept {
    // annotation_ is null until the first request, and stays null if the factory threw.
    if (annotation_) NameIfBox(child);
}

void BoxNames::NameIfBox(HWND control) noexcept {
    const int id = GetDlgCtrlID(control);
    const auto box = std::find_if(kBoxNames.begin(), kBoxNames.end(),
                                  [id](const BoxName& b) { return ControlIdOf(b.control) == id; });
    // A control outside the table, or a handle already in named_, is left alone without counting
    // as a failure.
    if (box == kBoxNames.end() || std::find(named_.begin(), named_.end(), control) != named_.end()) return;
    try {
        const HRESULT named = annotation_->Name(control, box->name);
        if (FAILED(named)) {
            Fail(std::string(box->name) + ": " + SystemMessage(static_cast<std::uint32_t>(named)));
            return;
        }
        // Recorded only after success, so Clear touches no box that was refused its name.
        named_.push_back(control);
    } catch (const std::exception& e) {
        Fail(std::string(box->name) + ": " + e.what());
    }
}

void BoxNames::Fail(std::string why) noexcept {
    if (failure_.empty()) failure_ = std::move(why);
}

void BoxNames::Clear() noexcept {
    if (!annotation_) return;
    for (const HWND box : named_) {
        // The names go with their windows where they are gone; a failure here leaves nothing to mend.
        if (IsWindow(box)) static_cast<void>(annotation_->Clear(box));
    }
    // Emptying the list makes a second call, such as the destructor's, do nothing. annotation_ is
    // kept, so a box created afterwards is still named.
    named_.clear();
}

}  // namespace regtweak

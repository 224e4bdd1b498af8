#include "app/box_names.h"

#include <oleacc.h>

#include <algorithm>
#include <stdexcept>

#include "app/com_ptr.h"
#include "app/com_scope.h"
#include "app/system_library.h"
#include "platform/system_message.h"
#include "platform/win32_text.h"

namespace regtweak {
namespace {

class AccPropNameAnnotation final : public NameAnnotation {
public:
    AccPropNameAnnotation() {
        StayInCom();
        IAccPropServices* services = nullptr;
        const HRESULT created = ComLibrary().Get<decltype(CoCreateInstance)>("CoCreateInstance")(
            CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
            reinterpret_cast<void**>(&services));
        if (FAILED(created)) throw std::runtime_error(SystemMessage(static_cast<std::uint32_t>(created)));
        services_.reset(services);
    }

    void Name(HWND box, std::string_view name) override {
        services_->SetHwndPropStr(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                  Widen(name).c_str());
    }
    void Clear(HWND box) override {
        MSAAPROPID name = PROPID_ACC_NAME;
        services_->ClearHwndProps(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    }

private:
    ComPtr<IAccPropServices> services_;
};

}  // namespace

std::unique_ptr<NameAnnotation> SystemNameAnnotation() {
    return std::make_unique<AccPropNameAnnotation>();
}

void BoxNames::ObjectRequested(HWND window) noexcept {
    if (requested_) return;
    requested_ = true;
    try {
        annotation_ = factory_();
        for (const BoxName& box : kBoxNames) {
            const HWND control = GetDlgItem(window, ControlIdOf(box.control));
            if (control != nullptr) NameIfBox(control);
        }
    } catch (...) {
        // Without the service the boxes stay unnamed, as they were; the window works on.
        annotation_.reset();
    }
}

void BoxNames::ChildCreated(HWND child) noexcept {
    if (!annotation_) return;
    try {
        NameIfBox(child);
    } catch (...) {
    }
}

void BoxNames::NameIfBox(HWND control) {
    const int id = GetDlgCtrlID(control);
    const auto box = std::find_if(kBoxNames.begin(), kBoxNames.end(),
                                  [id](const BoxName& b) { return ControlIdOf(b.control) == id; });
    if (box == kBoxNames.end() || std::find(named_.begin(), named_.end(), control) != named_.end()) return;
    annotation_->Name(control, box->name);
    named_.push_back(control);
}

void BoxNames::Clear() noexcept {
    if (!annotation_) return;
    for (const HWND box : named_) {
        try {
            if (IsWindow(box)) annotation_->Clear(box);
        } catch (...) {
        }
    }
    named_.clear();
}

}  // namespace regtweak

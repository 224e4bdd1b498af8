#include "settings/chosen_setting.h"

#include "settings/drive_mask.h"

namespace regtweak {

ChosenSetting ChooseSetting(const FormPort& form, const Setting& setting) {
    ChosenSetting chosen;
    chosen.setting = &setting;
    chosen.mark = form.Mark(setting.list, setting.index);
    // A box is read only for a set mark: a cleared drive mask never meets the encoder's range error.
    if (!chosen.On()) return chosen;
    switch (setting.kind) {
        case Kind::Flag:
            chosen.dword = 1;
            break;
        case Kind::DriveMask:
            chosen.dword = EncodeDriveMask(form.BoxText(setting.box));
            break;
        case Kind::ProgramList:
            chosen.dword = 1;
            chosen.programs = form.Programs();
            break;
        case Kind::TextValue:
            chosen.text = form.BoxText(setting.box);
            break;
        case Kind::TextFlag:
            chosen.text = kTextFlagOn;
            break;
    }
    return chosen;
}

}  // namespace regtweak

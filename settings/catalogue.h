#pragma once
// The thirty settings the program shows and changes, declared once. The loader, the writer and the
// window walk these tables; nothing else spells a setting out.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/registry/registry_store.h"

namespace regtweak {

enum class List { User, Users };

// The value boxes of the window, each owned by one setting.
enum class Box {
    None,
    DriveLetters,    // Edit1
    ServiceTimeout,  // Edit2
    MenuDelay,       // Edit3
    Programs,        // ListBox1
};

enum class Kind {
    Flag,         // REG_DWORD 1 when on, value deleted when off
    DriveMask,    // REG_DWORD mask of the drive-letter box's letters
    ProgramList,  // REG_DWORD switch plus the allowed-programs list below RestrictRunKey
    TextValue,    // REG_SZ holding a value box's text
    TextFlag,     // REG_SZ text flag
};

enum class KeyId {
    ExplorerPolicyKey,
    RestrictRunKey,
    SystemPolicyKey,
    NetworkPolicyKey,
    DesktopKey,
    WindowMetricsKey,
    ControlKey,
};

struct KeyPath {
    KeyId id;
    PredefinedRoot root;
    std::string_view path;  // absolute: the leading backslash resolves it below the selected root
    bool createdByLoading;
    bool createdByApplying;
};

inline constexpr std::array<KeyPath, 7> kKeyPaths{{
    {KeyId::ExplorerPolicyKey, PredefinedRoot::CurrentUser,
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", true, true},
    {KeyId::RestrictRunKey, PredefinedRoot::CurrentUser,
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun", false, true},
    {KeyId::SystemPolicyKey, PredefinedRoot::CurrentUser,
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", false, true},
    {KeyId::NetworkPolicyKey, PredefinedRoot::CurrentUser,
     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network", true, true},
    {KeyId::DesktopKey, PredefinedRoot::CurrentUser, "\\Control Panel\\Desktop", false, false},
    {KeyId::WindowMetricsKey, PredefinedRoot::CurrentUser, "\\Control Panel\\Desktop\\WindowMetrics", false,
     false},
    {KeyId::ControlKey, PredefinedRoot::LocalMachine, "\\SYSTEM\\CurrentControlSet\\Control", false, true},
}};

constexpr const KeyPath& KeyPathOf(KeyId id) {
    return kKeyPaths[static_cast<std::size_t>(id)];
}

struct Setting {
    List list;
    int index;
    std::string_view caption;
    KeyId key;
    std::string_view value;
    Kind kind;
    Box box;
};

inline constexpr std::size_t kUserSettingCount = 29;
inline constexpr std::size_t kUsersSettingCount = 1;

// In table order: User 0 to 28, then Users 0. Loading and applying both walk it in this order.
// clang-format off
inline constexpr std::array<Setting, kUserSettingCount + kUsersSettingCount> kCatalogue{{
    Setting{List::User, 0, "Отключение команды \"Выключить компьютер\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoClose", Kind::Flag, Box::None},
    Setting{List::User, 1, "Удаление группы \"Стандартные программы\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoCommonGroups", Kind::Flag, Box::None},
    Setting{List::User, 2, "Скрытие всех элементов на Рабочем столе (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoDesktop", Kind::Flag, Box::None},
    Setting{List::User, 3, "Скрытие дисков в Моем компьютере (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoDrives", Kind::DriveMask, Box::DriveLetters},
    Setting{List::User, 4, "Удаление папки \"Избранное\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoFavoritesMenu", Kind::Flag, Box::None},
    Setting{List::User, 5, "Удаление меню \"Файл\" из Проводника (Windows NT)", KeyId::ExplorerPolicyKey, "NoFileMenu", Kind::Flag, Box::None},
    Setting{List::User, 6, "Удаление команды \"Найти\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoFind", Kind::Flag, Box::None},
    Setting{List::User, 7, "Скрытие значка \"Сетевое окружение\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoNetHood", Kind::Flag, Box::None},
    Setting{List::User, 8, "Удаление папки \"Документы\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoRecentDocsMenu", Kind::Flag, Box::None},
    Setting{List::User, 9, "Удаление команды \"Выполнить\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoRun", Kind::Flag, Box::None},
    Setting{List::User, 10, "Отключение сохранения параметров настройки при выходе (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoSaveSettings", Kind::Flag, Box::None},
    Setting{List::User, 11, "Удаление пункта \"Настройка\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoSetFolders", Kind::Flag, Box::None},
    Setting{List::User, 12, "Удаление пункта \"Панель задач\" в меню \"Настройки\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoSetTaskbar", Kind::Flag, Box::None},
    Setting{List::User, 13, "Отключение контекстного меню для Панели задач (Windows NT)", KeyId::ExplorerPolicyKey, "NoTrayContextMenu", Kind::Flag, Box::None},
    Setting{List::User, 14, "Отключение заданного по умолчанию контекстного меню Проводника (Windows NT)", KeyId::ExplorerPolicyKey, "NoViewContextMenu", Kind::Flag, Box::None},
    Setting{List::User, 15, "Ограничение списка программ, которые пользователи могут запускать (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "RestrictRun", Kind::ProgramList, Box::Programs},
    Setting{List::User, 16, "Отключение свойства экрана (Windows 9x и NT)", KeyId::SystemPolicyKey, "NoDispCPL", Kind::Flag, Box::None},
    Setting{List::User, 17, "Удаление элемента \"Вся сеть\" из Сетевого окружения (Windows 9x и NT)", KeyId::NetworkPolicyKey, "NoEntireNetwork", Kind::Flag, Box::None},
    Setting{List::User, 18, "Удаление пункта \"Завершение сеанса <Имя пользователя>\" из меню \"Пуск\" (Windows 9x и NT)", KeyId::ExplorerPolicyKey, "NoLogOff", Kind::Flag, Box::None},
    Setting{List::User, 19, "Удаление команд Подключить и Отключить сетевой диск (Windows NT)", KeyId::ExplorerPolicyKey, "NoNetConnectDisconnect", Kind::Flag, Box::None},
    Setting{List::User, 20, "Скрытие вкладки \"Оформление\" (Windows 9x и NT)", KeyId::SystemPolicyKey, "NoDispAppearancePage", Kind::Flag, Box::None},
    Setting{List::User, 21, "Скрытие вкладки \"Фон\" (Windows 9x и NT)", KeyId::SystemPolicyKey, "NoDispBackgroundPage", Kind::Flag, Box::None},
    Setting{List::User, 22, "Скрытие вкладки \"Заставка\" (Windows 9x и NT)", KeyId::SystemPolicyKey, "NoDispScrSavPage", Kind::Flag, Box::None},
    Setting{List::User, 23, "Скрытие вкладки \"Настройка\" (Windows 9x и NT)", KeyId::SystemPolicyKey, "NoDispSettingsPage", Kind::Flag, Box::None},
    Setting{List::User, 24, "Уменьшение задержки вывода меню (Windows NT)", KeyId::DesktopKey, "MenuShowDelay", Kind::TextValue, Box::MenuDelay},
    Setting{List::User, 25, "Отключение доступа к сети в Панели управления (Windows 9x)", KeyId::NetworkPolicyKey, "NoNetSetup", Kind::Flag, Box::None},
    Setting{List::User, 26, "Отключение доступа к принтерам в Панели управления  (Windows 9x)", KeyId::ExplorerPolicyKey, "NoPrinters", Kind::Flag, Box::None},
    Setting{List::User, 27, "Отключение доступа к паролям в Панели управления  (Windows 9x)", KeyId::SystemPolicyKey, "NoSecCPL", Kind::Flag, Box::None},
    Setting{List::User, 28, "Убрать эффект анимации при сворачивании/разворачивании (Windows 2000 и XP)", KeyId::WindowMetricsKey, "MinAnimate", Kind::TextFlag, Box::None},
    Setting{List::Users, 0, "Время для закрытия всех запущенных сервисов (Windows NT)", KeyId::ControlKey, "WaitToKillServiceTimeout", Kind::TextValue, Box::ServiceTimeout},
}};
// clang-format on

// The place in kCatalogue of the setting shown at index in list; kCatalogue.size() for none.
constexpr std::size_t CatalogueIndexOf(List list, int index) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (kCatalogue[i].list == list && kCatalogue[i].index == index) return i;
    return kCatalogue.size();
}

// What the text flag stores when its mark is set. "MinAnimate" = "0" is what turns the animation off; Windows
// reads "1" as animate, so storing "1" for "remove the animation" would switch it on.
inline constexpr std::string_view kTextFlagOn = "0";

// The name of RestrictRun's switch value is the setting's value name; the entries live below this key.
inline constexpr KeyId kProgramListKey = KeyId::RestrictRunKey;

}  // namespace regtweak

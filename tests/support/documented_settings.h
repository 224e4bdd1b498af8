/*
 * Gives tests reference rows to hold against the program's catalogue; it is data without logic.
 * The two tables are joined by text: a setting row's key repeats the name of a key row, and a
 * value's place in the registry is that row's root, then its path, then the setting's value name.
 * User 9, for example, leads through ExplorerPolicyKey to the Explorer policies key under
 * HKEY_CURRENT_USER and the value NoRun there. The compiler does not check the join, so a key
 * renamed in one table must be renamed in the other. Both tables are inline constexpr, so several
 * test sources can include the header without duplicate definitions.
 */
#pragma once
// The thirty settings, the seven keys and the thirty descriptions as the program's documentation tables
// give them, typed row by row from those tables and never from the program's own tables, so that a test
// comparing the two catches a wrong caption, a description under the wrong item or a misspelt value name.
// Each row reads like the documentation's row; the texts are raw literals so the quotes inside them stand
// as they do there. Every description is one line: the description pane wraps it.

#include <array>
#include <string_view>

namespace regtweak::testing {

// One registry key. The table's size is written out as 7, so an extra row fails to compile, but a
// missing one would leave an empty row at the end without any complaint; change the number
// together with the rows.
struct DocumentedKey {
    // The identifier that setting rows refer to. No setting row names RestrictRunKey: the
    // RestrictRun setting is a value in ExplorerPolicyKey, and the subkey of the same name is
    // listed for the programs themselves.
    std::string_view name;
    // The root's full name, not the HKCU or HKLM short form, so a test that works with short forms
    // has to translate before it compares.
    std::string_view root;
    // Starts with a backslash and leaves the root out, so root and path can be joined as they
    // stand: HKEY_CURRENT_USER followed by \Control Panel\Desktop. In a raw literal each backslash
    // is written once.
    std::string_view path;
    // True for ExplorerPolicyKey and NetworkPolicyKey alone: merely loading the settings creates
    // these two if they are missing. A test that expects loading to leave the registry as it was
    // has to allow for them.
    bool createdByLoading;
    // False for DesktopKey and WindowMetricsKey, which neither loading nor applying creates. Each
    // key that loading creates is marked here as well, so no row has true followed by false.
    bool createdByApplying;  // RestrictRunKey: while the allowed-programs list is written
};

// clang-format off
inline constexpr std::array<DocumentedKey, 7> kDocumentedKeys{{
    {"ExplorerPolicyKey", "HKEY_CURRENT_USER",  R"(\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer)",             true,  true},
    {"RestrictRunKey",    "HKEY_CURRENT_USER",  R"(\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer\RestrictRun)", false, true},
    {"SystemPolicyKey",   "HKEY_CURRENT_USER",  R"(\Software\Microsoft\Windows\CurrentVersion\Policies\System)",               false, true},
    {"NetworkPolicyKey",  "HKEY_CURRENT_USER",  R"(\Software\Microsoft\Windows\CurrentVersion\Policies\Network)",              true,  true},
    {"DesktopKey",        "HKEY_CURRENT_USER",  R"(\Control Panel\Desktop)",                                                   false, false},
    {"WindowMetricsKey",  "HKEY_CURRENT_USER",  R"(\Control Panel\Desktop\WindowMetrics)",                                     false, false},
    {"ControlKey",        "HKEY_LOCAL_MACHINE", R"(\SYSTEM\CurrentControlSet\Control)",                                        false, true},
}};
// clang-format on

struct DocumentedSetting {
    // Together with index this identifies a row. The index alone is not enough, since both lists
    // have an item 0: NoClose in User and WaitToKillServiceTimeout in Users.
    std::string_view list;  // "User" or "Users"
    // Counted from zero within its own list, so it equals the row's position in the table for User
    // but not for Users, whose single item 0 stands in the thirtieth row.
    int index;
    // The item's full text, including the Windows versions in parentheses at its end. Spacing
    // counts: User 26 and 27 have two spaces before that parenthesis, and tidying them would
    // change what a test compares.
    std::string_view caption;
    // Matched as plain text, so a misspelt name compiles and shows up only when a test looks the
    // key up. Several settings share a key; NoNetSetup and NoEntireNetwork, for instance, are both
    // in NetworkPolicyKey.
    std::string_view key;    // a name of kDocumentedKeys
    // The name alone, without the key. It can match the last part of a key's path, as RestrictRun
    // does, yet value and subkey are separate things in the registry.
    std::string_view value;  // the value's name
    // Five rows are not a plain flag: NoDrives is the drive mask, RestrictRun the program list,
    // MenuShowDelay and WaitToKillServiceTimeout are text values, and MinAnimate is the text flag.
    // These words are data to be matched, so a new spelling would count as a new kind.
    std::string_view kind;   // flag, drive mask, program list, text value or text flag
    // Four rows have a control here, namely the drive mask, the program list and the two text
    // values. The text flag has none, like the plain flags, because its check mark says
    // everything. The control names do not follow row order: Edit3 belongs to User 24 and Edit2 to
    // Users 0.
    std::string_view box;    // none, or the value box with its control's name
    // The raw literal ends at the first closing parenthesis that is directly followed by a double
    // quote. A description that itself ends in a parenthesis, as User 5 does, therefore shows two
    // in a row: the first is text, the second closes the literal. A text with that pair of
    // characters inside it would need a delimiter of its own, or it would be cut short there.
    std::string_view description;
};

// In the documentation's order, which is the catalogue's: User 0 to 28, then Users 0.
// clang-format off
inline constexpr std::array<DocumentedSetting, 30> kDocumentedSettings{{
    {"User", 0, R"(Отключение команды "Выключить компьютер" (Windows 9x и NT))", "ExplorerPolicyKey", "NoClose", "flag", "none",
     R"(Этот параметр позволит Вам не дать пользователям выключать компьютер с помощью команды "Выключить компьютер".)"},
    {"User", 1, R"(Удаление группы "Стандартные программы" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoCommonGroups", "flag", "none",
     R"(Отключает отображение группы "Стандартные", когда пользователь выбирает пункт "Программы" из меню "Пуск".)"},
    {"User", 2, R"(Скрытие всех элементов на Рабочем столе (Windows 9x и NT))", "ExplorerPolicyKey", "NoDesktop", "flag", "none",
     R"(Установка этого параметра скрывает все элементы и программы на Рабочем столе Windows.)"},
    {"User", 3, R"(Скрытие дисков в Моем компьютере (Windows 9x и NT))", "ExplorerPolicyKey", "NoDrives", "drive mask", "drive-letter box Edit1",
     R"(Этот параметр управляет отображением дисков в "Моем компьютере", он дает возможность скрыть все диски или только выбранные.Укажите БОЛЬШИЕ буквы дисков, которые вы хотели бы скрыть)"},
    {"User", 4, R"(Удаление папки "Избранное" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoFavoritesMenu", "flag", "none",
     R"(Чтобы удалить папку "Избранное" из меню "Пуск", измените этот ключ системного реестра.)"},
    {"User", 5, R"(Удаление меню "Файл" из Проводника (Windows NT))", "ExplorerPolicyKey", "NoFileMenu", "flag", "none",
     R"(Удаляет меню "Файл" из инструментальной панели Проводника. (Этот параметр была добавлен в Сервисном Пакете 2.))"},
    {"User", 6, R"(Удаление команды "Найти" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoFind", "flag", "none",
     R"(Когда включен этот параметр команда "Найти" будет удалена  из меню "Пуск".)"},
    {"User", 7, R"(Скрытие значка "Сетевое окружение" (Windows 9x и NT))", "ExplorerPolicyKey", "NoNetHood", "flag", "none",
     R"(Значок "Сетевое окружение" отображается на Рабочем столе Windows, когда установлено соединение с сетью. При включении этого параметра, значок будет скрыт.)"},
    {"User", 8, R"(Удаление папки "Документы" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoRecentDocsMenu", "flag", "none",
     R"(Этот параметр удалит папку последних открытых документов из меню "Пуск".)"},
    {"User", 9, R"(Удаление команды "Выполнить" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoRun", "flag", "none",
     R"(Этот параметр не дает пользователям запускать программы или процессы из меню "Пуск",  удаляя этот пункт полностью.)"},
    {"User", 10, R"(Отключение сохранения параметров настройки при выходе (Windows 9x и NT))", "ExplorerPolicyKey", "NoSaveSettings", "flag", "none",
     R"(Обычно, при выходе Windows сохраняет настольную конфигурацию, включая расположение значков, вид и т.д. Этот параметр отключает сохранение изменений этих настроек. Такая функция может быть полезна, как в безопасной среде, так и тогда, когда Вы не хотите, чтобы другие люди изменили любимый вид Вашего Рабочего стола.)"},
    {"User", 11, R"(Удаление пункта "Настройка" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoSetFolders", "flag", "none",
     R"(Удаляет папки "Панель управления" и "Принтеры" из меню "Настройка". Обратите внимание: Удаление пунктов "Панель задач", "Панель управления" и "Принтеры" удалит полностью и само меню "Настройка".)"},
    {"User", 12, R"(Удаление пункта "Панель задач" в меню "Настройки" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoSetTaskbar", "flag", "none",
     R"(Включение этого параметра, удаляет пункт "Панель задач" в меню "Настройка" из меню "Пуск", и не дает пользователям изменять свойства Панели задач.Обратите внимание: Удаление пунктов "Панель задач", "Панель управления" и "Принтеры" удалит полностью и само меню "Настройка".)"},
    {"User", 13, R"(Отключение контекстного меню для Панели задач (Windows NT))", "ExplorerPolicyKey", "NoTrayContextMenu", "flag", "none",
     R"(Удаляет контекстные меню для Панели задач, используемые в кнопке "Пуск", Области управления и часах. (Этот параметр была добавлен в Сервисном Пакете 2.))"},
    {"User", 14, R"(Отключение заданного по умолчанию контекстного меню Проводника (Windows NT))", "ExplorerPolicyKey", "NoViewContextMenu", "flag", "none",
     R"(Удаляет контекстное меню, которое обычно появляется, когда Вы щелкаете правой кнопкой мыши на Рабочем столе или в правом окне Проводника. (Этот параметр была добавлен в Сервисном Пакете 2.))"},
    {"User", 15, R"(Ограничение списка программ, которые пользователи могут запускать (Windows 9x и NT))", "ExplorerPolicyKey", "RestrictRun", "program list", "allowed-programs list ListBox1",
     R"(Windows дает возможность ограничить список программ, которые могут быть запущены пользователями на рабочей станции.)"},
    {"User", 16, R"(Отключение свойства экрана (Windows 9x и NT))", "SystemPolicyKey", "NoDispCPL", "flag", "none",
     R"(При нажатии на экран правой кнопкой мыши модменю "Свойства" не будет запускаться)"},
    {"User", 17, R"(Удаление элемента "Вся сеть" из Сетевого окружения (Windows 9x и NT))", "NetworkPolicyKey", "NoEntireNetwork", "flag", "none",
     R"(Вся сеть - элемент в Сетевом окружении, который позволяет пользователям видеть все Рабочие группы и Домены в сети. Этот элемент может быть заблокирован так, что бы пользователи могли использовать только их собственую Рабочую группу или домен.)"},
    {"User", 18, R"(Удаление пункта "Завершение сеанса <Имя пользователя>" из меню "Пуск" (Windows 9x и NT))", "ExplorerPolicyKey", "NoLogOff", "flag", "none",
     R"(Чтобы удалить команду "Завершение сеанса <Имя пользователя>" из меню "Пуск", измените ключ в реестре, используя Редактор системного реестра. Обратите внимание: Этот параметр используется только при установке Internet Explorer 4.0 и старше.)"},
    {"User", 19, R"(Удаление команд Подключить и Отключить сетевой диск (Windows NT))", "ExplorerPolicyKey", "NoNetConnectDisconnect", "flag", "none",
     R"(Этот параметр не дает пользователям создавать дополнительные сетевые подключения,  удаляя кнопки "Подключить сетевой диск" и "Отключить сетевой диск" из инструментальной панели Проводника, а также удаляя пункты контекстного меню Моего компьютера и меню "Сервис" Проводника. (Этот параметр была добавлен в Сервисном Пакете 2.))"},
    {"User", 20, R"(Скрытие вкладки "Оформление" (Windows 9x и NT))", "SystemPolicyKey", "NoDispAppearancePage", "flag", "none",
     R"(Этот параметр скрывает вкладку "Оформление" в диалоговом окне свойств экрана.)"},
    {"User", 21, R"(Скрытие вкладки "Фон" (Windows 9x и NT))", "SystemPolicyKey", "NoDispBackgroundPage", "flag", "none",
     R"(Этот параметр скрывает вкладку "Фон" в диалоговом окне свойств экрана, не давая пользователям изменять параметры фона.)"},
    {"User", 22, R"(Скрытие вкладки "Заставка" (Windows 9x и NT))", "SystemPolicyKey", "NoDispScrSavPage", "flag", "none",
     R"(Этот параметр скрывает вкладку "Заставка" в диалоговом окне свойств экрана, не давая пользователям изменять параметры хранителя экрана.)"},
    {"User", 23, R"(Скрытие вкладки "Настройка" (Windows 9x и NT))", "SystemPolicyKey", "NoDispSettingsPage", "flag", "none",
     R"(Этот параметр скрывает вкладку "Настройка" в диалоговом окне свойств экрана.)"},
    {"User", 24, R"(Уменьшение задержки вывода меню (Windows NT))", "DesktopKey", "MenuShowDelay", "text value", "menu-delay box Edit3",
     R"(По умолчанию значение этого ключа равно 400мс — это значение можно уменьшить до 0, и открытие меню будет существенно ускорено)"},
    {"User", 25, R"(Отключение доступа к сети в Панели управления (Windows 9x))", "NetworkPolicyKey", "NoNetSetup", "flag", "none",
     R"(Этот параметр отключает доступ к значку "Сеть" в Панели управления.)"},
    {"User", 26, R"(Отключение доступа к принтерам в Панели управления  (Windows 9x))", "ExplorerPolicyKey", "NoPrinters", "flag", "none",
     R"(Этот параметр отключает доступ к значку "Принтеры" в Панели управления, и не позволяет пользователям изменять параметры принтеров.)"},
    {"User", 27, R"(Отключение доступа к паролям в Панели управления  (Windows 9x))", "SystemPolicyKey", "NoSecCPL", "flag", "none",
     R"(Эти параметры отключают доступ к значку "Пароли" в Панели управления, и непозволяет пользователем изменять параметры связанные с защитой.)"},
    {"User", 28, R"(Убрать эффект анимации при сворачивании/разворачивании (Windows 2000 и XP))", "WindowMetricsKey", "MinAnimate", "text flag", "none",
     R"(Уберает эффект анимации при сворачивании/разворачивании окон)"},
    {"Users", 0, R"(Время для закрытия всех запущенных сервисов (Windows NT))", "ControlKey", "WaitToKillServiceTimeout", "text value", "service-timeout box Edit2",
     R"(Чтобы сократить время завершения, необходимо уменьшить это значение (по умолчанию 20000), например, в два раза. Конкретное значение ключа индивидуально, зависит от запускаемых на компьютере сервисов и определяется экспериментальным путем. Не стоит значительно уменьшать данный параметр, так как в этом случае система не сможет корректно завершить запущенные сервисы, что скажется на стабильности загрузки. Время указывается в секундах)"},
}};
// clang-format on

}  // namespace regtweak::testing

#include "app/start/session_answer.h"

#include "app/start/command_line.h"

namespace regtweak {

std::optional<std::string> NobodyToAnswer(const SessionFacts& facts) {
    std::string where;
    if (facts.localSystem) {
        where = "Программа запущена от имени SYSTEM";
    } else if (facts.sessionZero) {
        where = "Программа запущена в сеансе 0 (сеансе служб)";
    } else if (!facts.visibleStation) {
        where = "Программа запущена на невидимой станции окон";
    } else {
        return std::nullopt;
    }
    return RefusalWithOptions(
        where +
        ": окно здесь никто не увидит и не закроет, поэтому оно не открывается. Без окна укажите действие "
        "/apply:<файл>, /restore:<файл> или /save:<путь> и цель: /user:<учётная запись>, /defaultprofile "
        "или /policy:all, /policy:nonadmins, /policy:admins, /policy:<учётная запись>.");
}

}  // namespace regtweak

#pragma once

#include <QMap>
#include <QString>

#include <map>
#include <string>

class QWidget;

namespace ov {

/// The application's source revision: 7 lower-case hexadecimal digits, "0000000" when it was built outside a
/// checkout. Any thread.
std::string build_revision();

/// A copy of the module revision table (module name → revision), ordered by name. Any thread.
std::map<std::string, std::string> module_revisions();

/// One line "Component: <name>\tVersion: <revision>\n" per module, in name order. Any thread.
std::string component_versions_text();

/// The text of the system report: operating system, ABI, compiler, application, build date, module
/// revisions and, when `extra` is not empty, one "<key>:\t\t<value>" line per entry. GUI thread.
QString system_report_text(const QMap<QString, QString>& extra);

/// Shows system_report_text in the information box "Application Information". GUI thread.
void system_report(QWidget* parent, const QMap<QString, QString>& extra);

} // namespace ov

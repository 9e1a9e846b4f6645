/*
 * Assembles the texts that tell which build is running. Revision and build time come from
 * constants in generated, the compiler from predefined macros; a constant map pairs module names
 * with the revision. system_report_text joins these with the operating system and the
 * application's name, and system_report shows the result.
 */
#include "ov/build_info.h"

#include "ov/message_box.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace ov {

namespace generated {
// Defined in the unit generated at build time from the checkout.
extern const char* const source_revision;
// Without extern these const pointers would be local to this unit and would need an initialiser.
extern const char* const build_date;
extern const char* const build_time;
} // namespace generated

namespace {

// Two steps are needed because # does not expand its argument: OV_STRINGIFY2(__GNUC__) would give
// the text "__GNUC__", while OV_STRINGIFY(__GNUC__) gives its number.
#define OV_STRINGIFY2(x) #x
#define OV_STRINGIFY(x) OV_STRINGIFY2(x)
#if defined(__clang__)
// Clang is tested first since it usually defines __GNUC__ too.
constexpr const char* compiler_line =
    "Clang Version: " OV_STRINGIFY(__clang_major__) "." OV_STRINGIFY(__clang_minor__) "." OV_STRINGIFY(
        __clang_patchlevel__) "\n";
#elif defined(__GNUC__)
constexpr const char* compiler_line =
    "GCC Version: " OV_STRINGIFY(__GNUC__) "." OV_STRINGIFY(__GNUC_MINOR__) "." OV_STRINGIFY(__GNUC_PATCHLEVEL__) "\n";
#else
constexpr const char* compiler_line = "Unknown compiler Version: unknown\n";
#endif

// All modules of this program come from one checkout, so each carries the checkout's revision.
const std::map<std::string, std::string> revision_table = {
    {"application", generated::source_revision},
    {"ov_infrastructure", generated::source_revision},
    {"ov_toolkit", generated::source_revision},
};

} // namespace

std::string build_revision()
{
    return generated::source_revision;
}

std::map<std::string, std::string> module_revisions()
{
    return revision_table;
}

std::string component_versions_text()
{
    std::string text;
    for (const auto& [name, revision] : revision_table)
        text += "Component: " + name + "\tVersion: " + revision + "\n";
    return text;
}

QString system_report_text(const QMap<QString, QString>& extra)
{
    QString text;
    text += QString("OS: %1\n").arg(QSysInfo::prettyProductName());
    text += QString("ABI: %1\n").arg(QSysInfo::buildAbi());
    text += compiler_line;
    // Both values go in through one arg call, so a %2 inside the application's name is not taken
    // for a placeholder.
    text += QString("\nApplication: %1\nVersion: %2\n")
                .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    text += QString("Build: %1 %2\n").arg(generated::build_date, generated::build_time);
    text += "\n" + QString::fromUtf8(component_versions_text().c_str());
    if (!extra.isEmpty()) {
        text += "\n";
        for (auto it = extra.begin(); it != extra.end(); ++it)
            text += QString("%1:\t\t%2\n").arg(it.key(), it.value());
    }
    return text;
}

void system_report(QWidget* parent, const QMap<QString, QString>& extra)
{
    message_box::information(parent, QObject::tr("Application Information"), system_report_text(extra),
                             QMessageBox::Ok, 0);
}

} // namespace ov

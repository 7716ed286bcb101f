#pragma once
// What the benchmarks share: a prompter that refuses, and a temporary program folder laid down from
// the resources of this build as an installation lays it down.

#include "foundation/prompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>

namespace bench {

/// A measured run must get through without a single prompt: any prompt is remembered, answered
/// with a refusal, and turns the run into an error.
class RefusingPrompter final : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, foundation::MessageIcon) override
    {
        refuse(caption, text);
    }
    foundation::Answer ask(const QString& caption, const QString& text, foundation::Buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
        refuse(caption, text);
        return foundation::Answer::Cancel;
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString&, bool) override
    {
        refuse(caption, label);
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString& caption, const QString&, const QString&) override
    {
        refuse(caption, QString());
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&) override
    {
        refuse(caption, QString());
        return std::nullopt;
    }

    bool asked() const { return !m_firstPrompt.isEmpty(); }
    std::string firstPrompt() const { return m_firstPrompt.toStdString(); }

private:
    void refuse(const QString& caption, const QString& text)
    {
        if (m_firstPrompt.isEmpty())
            m_firstPrompt = QStringLiteral("unexpected prompt [%1] %2").arg(caption, text);
    }
    QString m_firstPrompt;
};

inline void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

/// A new program folder as an installation lays it down: resources and settings of this build, no
/// data/ yet. False when the build has not made the resources.
inline bool layDownProgramFolder(const QString& folder)
{
    const QString built = QStringLiteral(SUITE_PROGRAM_DIR);
    for (const char* sub : {"catalogue", "ShareDATA", "DemoDATA", "skins"}) {
        const QString from = built + QLatin1Char('/') + QLatin1String(sub);
        if (!QFileInfo(from).isDir())
            return false;
        copyFolder(from, folder + QLatin1Char('/') + QLatin1String(sub));
    }
    return QFile::copy(built + QStringLiteral("/Default.ini"), folder + QStringLiteral("/Default.ini"));
}

} // namespace bench

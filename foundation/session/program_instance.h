#pragma once
// The start of a run: the brand chosen by `SoftType`, the product title, and the single-instance
// guard that keeps a second copy of the same program from starting.

#include <QString>

#include <memory>

class QLockFile;

namespace foundation {

struct Brand;

/// The guard of one program part ("后台" back office, "前台" counter): a lock file in the temporary
/// folder named after the product title and the word, held until the process ends.
class ProgramInstance
{
public:
    ProgramInstance();
    ~ProgramInstance();
    /// Reads the brand into `brand` and takes the guard. False when `SoftType` is invalid (the program
    /// ends silently) or another copy runs (after "程序已经运行!").
    bool StartProgramInstance(const QString& programPartWord, Brand& brand);
    /// The name of the guard, as the mutex name of the program.
    static QString mutexName(const Brand& brand, const QString& programPartWord);

private:
    std::unique_ptr<QLockFile> m_lock;
};

/// Fills the brand from section `Public` of the settings file; false for an unknown `SoftType`.
bool readBrand(Brand& brand);
/// The style sheet of the brand's skin (`skins/brand<n>.qss` in the program folder), empty when missing.
QString brandStyleSheet(const Brand& brand);

} // namespace foundation

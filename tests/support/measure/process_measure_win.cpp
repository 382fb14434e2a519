// Memory measurement on Windows.
#include "measure/process_measure.h"

#ifdef Q_OS_WIN

#include <QDir>

#include <string>

#include <windows.h>
// GetProcessMemoryInfo from kernel32 (K32GetProcessMemoryInfo), so psapi.lib is not needed.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <psapi.h>

namespace brisca::measure {
namespace {

QString lastError()
{
    return qt_error_string(int(GetLastError()));
}

// One argument as the C runtime splits a command line: quoted when it holds blanks or quotes,
// its backslashes doubled only where they come before a quote.
void appendArgument(std::wstring &line, const std::wstring &arg)
{
    if (!line.empty())
        line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool memoryCounters(HANDLE process, PROCESS_MEMORY_COUNTERS &pmc)
{
    pmc = {};
    pmc.cb = sizeof pmc;
    return GetProcessMemoryInfo(process, &pmc, sizeof pmc) != 0;
}

} // namespace

qint64 residentBytes()
{
    PROCESS_MEMORY_COUNTERS pmc;
    return memoryCounters(GetCurrentProcess(), pmc) ? qint64(pmc.WorkingSetSize) : -1;
}

qint64 peakResidentBytes()
{
    PROCESS_MEMORY_COUNTERS pmc;
    return memoryCounters(GetCurrentProcess(), pmc) ? qint64(pmc.PeakWorkingSetSize) : -1;
}

MeasuredRun runMeasured(const QString &program, const QStringList &arguments, const QString &outputFile,
                        ChildErrors errors)
{
    MeasuredRun run;
    std::wstring line;
    appendArgument(line, QDir::toNativeSeparators(program).toStdWString());
    for (const QString &a : arguments)
        appendArgument(line, a.toStdWString());

    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    const std::wstring outName = QDir::toNativeSeparators(outputFile).toStdWString();
    HANDLE out = CreateFileW(outName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) // a device such as NUL is opened, not created
        out = CreateFileW(outName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.error = lastError();
        return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = errors == ChildErrors::WithOutput ? out : GetStdHandle(STD_ERROR_HANDLE);

    // The child runs in a job of its own, which keeps its peak after it has ended; it starts
    // suspended so that it allocates nothing outside the job.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    PROCESS_INFORMATION pi{};
    const BOOL created = job && CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                               nullptr, nullptr, &startup, &pi);
    if (!created) {
        run.error = lastError();
        CloseHandle(out);
        if (job)
            CloseHandle(job);
        return run;
    }
    CloseHandle(out);
    const bool inJob = AssignProcessToJobObject(job, pi.hProcess) != 0;
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(pi.hProcess, &code)) {
        run.ran = true;
        run.exitCode = int(code);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        if (inJob &&
            QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info, nullptr))
            run.peakBytes = qint64(info.PeakProcessMemoryUsed);
    } else {
        run.error = lastError();
    }
    CloseHandle(pi.hProcess);
    CloseHandle(job);
    return run;
}

} // namespace brisca::measure

#endif // Q_OS_WIN

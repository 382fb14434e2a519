#pragma once
// The brisca-tool commands that take the words after their name and write to the streams they
// are given, so tests and benchmarks run them in the process. Each parses its words and prints;
// the work is the libraries'. Exit statuses as --help lists them.
#include <QStringList>

class QTextStream;

namespace brisca {

// export FILE --format geojson|kml|gpx [-o OUT] [--settings INI]: 0 done, 1 write refused,
// 2 input unreadable or a wrong call.
int RunExportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// import-route ROUTEFILE MISSION PATHINDEX: 0 done, 1 write refused, 2 input unreadable or a
// wrong call.
int RunImportRouteCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// diff A B [--stat] | diff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE:
// 0 the missions read the same, 1 they differ, 2 an error; with --git always 0, as git's
// diff driver needs.
int RunDiffCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// merge BASE OURS THEIRS [-o OUT] [--ours|--theirs]. Without -o the result replaces OURS.
// 0 on a clean merge, 1 when conflicts remain (OUT then holds OURS's values there), 2 on an
// error.
int RunMergeCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace brisca

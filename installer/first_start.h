// What the first start of the program prepares, and where an installed
// program finds its shared files.
//
// An installation (the package or the setup program) brings the chart
// templates as record-manager files of their own ("sako.bt3", ...); they are
// loaded into the data root through the record manager, where a new Mandant
// takes its chart from.
#pragma once

#include <string>

namespace talvera::installer {

// $XDG_DATA_HOME/talvera, else ~/.local/share/talvera.
std::string DefaultDataRoot();
// $XDG_DATA_HOME/applications, else ~/.local/share/applications.
std::string MenuDirectory();

// The directory of the running program.
std::string ProgramDirectory();
// A directory of shared files named `name` ("help", "vorlagen"): beside the
// program (the setup program's layout), in ../share/talvera (the package)
// or beside the program's directory (the build tree). Empty when none is.
std::string SharedDirectory(const std::string& name, const std::string& programDirectory = ProgramDirectory());

// Whether `name` is the name of a chart template ("sako.bt3").
bool IsTemplateName(const std::string& name);

// Saves every template of the record directory `recordDirectory` as a file
// of its own into `targetDirectory`. False when one cannot be saved.
bool SaveTemplateFiles(const std::string& recordDirectory, const std::string& targetDirectory);
// Loads the saved template `content` as the record file `destination`
// (replacing one there), all or nothing.
bool LoadTemplateFile(const std::string& content, const std::string& destination);
// Loads every template file of `directory` into the data root `root`.
bool LoadTemplateFiles(const std::string& directory, const std::string& root);

// Makes the data root with an empty company master file, as a first
// installation leaves it; an existing master file is never touched.
bool PrepareDataRoot(const std::string& root);

// On a first start (TALVI.INI has no "Pfad" at all) the data path becomes
// DefaultDataRoot(); the data root is prepared (PrepareDataRoot); and the
// templates of `templateDirectory` are loaded into it when they differ from
// those loaded last. An empty "Pfad" is left alone: someone cleared it, and
// the start says that the program is not installed. False when the data
// root or its templates cannot be prepared.
bool PrepareFirstStart(const std::string& templateDirectory = SharedDirectory("vorlagen"));

inline constexpr char kTemplateStampName[] = "vorlagen.stamp";

}  // namespace talvera::installer

#pragma once

#include "batch/BatchOptions.h"
#include "contacts/ContactSink.h"
#include "output/OutputNames.h"
#include "report/Error.h"

#include <QString>

#include <optional>

// The entries of a batch: how each is read and what its outputs are named
// after.
namespace batch {

// Reads the entry `path` of a batch with `options` into `sink`: standard
// input's bytes for "-" when the options hold them (in the format
// `standardInputFormat` names), else the source, a file or an address book's
// URL (contacts::ReadContacts, with the options' access).
// With the options' company, each contact takes what it lacks from it
// (FillFromCompany) before `sink` has it.
std::optional<report::Error> ReadEntry(const BatchOptions& options, const QString& path,
                                       const contacts::ContactSink& sink);

// The fields of an output name pattern for the `index`th (0-based) contact
// of the entry named after `namingPath`, the `page`th output of the run.
output::NameFields NameFieldsOf(const contacts::Contact& contact, const QString& namingPath, qsizetype index, int page);

// The message of a missing output folder: kNoFolderText, then on a line of
// its own the folder as given (nothing for an empty folder box).
QString NoFolderMessage(const QString& folder);

// The path an entry's outputs are named after: `path` itself,
// `standardInputName` for standard input's entry, or for a source that is
// no file the name its reader gives it (contacts::NamingPath; in the
// current folder, as standard input's, when the outputs go beside their
// sources).
QString NamingPath(const BatchOptions& options, const QString& path);

}  // namespace batch

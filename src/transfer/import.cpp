// `import_data`: a backup file the user picked, merged or replacing.
#include "transfer/commands.h"

#include "core/answer.h"
#include "core/error_codes.h"
#include "core/sentences.h"
#include "envelope.h"
#include "merge_rows.h"
#include "transfer/local_backups.h"

namespace nuvel::transfer {
namespace {

// An integer above 2 that fits a signed 64-bit integer.
bool carries_identities(const BackupRows& document) {
  const TopMember& version = document.member(BackupRows::Member::version);
  return version.shape == TopMember::Shape::scalar && version.scalar.kind == RowValue::Kind::integer &&
         version.scalar.integer > 2;
}

// "fusionar" merges, "reemplazar" and an absent mode replace.
Result<bool> merge_asked(const std::optional<std::string>& modo) {
  if (!modo || modo->empty() || *modo == kModoReemplazar) return false;
  if (*modo == kModoFusionar) return true;
  return Error(kModoInvalidoText);
}

Result<ResumenFusion> import_text(EstadoApp& state, const std::string& json, const std::optional<std::string>& password,
                                  const std::optional<std::string>& modo) {
  auto merge = merge_asked(modo);
  if (!merge) return merge.error();
  // Before the database is locked: opening a sealed file costs a key
  // derivation, which must not hold up other commands' database work. The
  // text is read where it lies when it has spare capacity for the reader;
  // otherwise the reader copies it into its own buffer, kept from one
  // document to the next, which costs far less than a fresh one.
  auto document = read_backup_rows(json, password);
  if (!document) return document.error();
  if (*merge && !carries_identities(*document)) return Error(kBackupWithoutIdentityText);

  auto db = state.database.lock();
  if (!db) return db.error();
  // A replace drops every local row, so a copy of them is kept first, where
  // the list of local backups can bring them back; without one the replace
  // does not go ahead.
  if (!*merge) {
    if (auto kept = write_backup_file(**db, state.backups_dir, kLabelPreFusion); !kept)
      return Error::with_detail(kBackupBeforeReplaceFailedText, kept.error().text());
  }
  return apply_chosen_document(**db, *document, *merge);
}

}  // namespace

Result<ResumenFusion> apply_chosen_document(Database& db, const BackupRows& document, bool merge) {
  auto summary = merge_import_document(db, document, merge);
  if (!summary) return Error::with_detail(kBackupNotAppliedText, summary.error().text());
  return summary;
}

Result<ResumenFusion> import_data(EstadoApp& state, std::string json, std::optional<std::string> password,
                                  std::optional<std::string> modo) {
  auto summary = import_text(state, json, password, modo);
  // The document's text, megabytes for a year of data, goes on to the next
  // long answer: an export after an import otherwise writes into fresh
  // pages, and their first-write faults took half of the export's time.
  give_back_answer_buffer(std::move(json));
  return summary;
}

Result<ResumenFusion> import_from_file(EstadoApp& state, PickedFiles& files, std::string ruta,
                                       std::optional<std::string> password, std::optional<std::string> modo) {
  if (auto merge = merge_asked(modo); !merge) return merge.error();
  auto text = files.read_text(ruta);
  if (!text) return text.error();
  return import_data(state, std::move(*text), std::move(password), std::move(modo));
}

// A picked file's text comes with the room the reader wants, so it is read where it lies.
static_assert(kPickedTextSpare >= kBackupTextSlack);

Result<void> check_import_file(PickedFiles& files, std::string ruta) {
  auto text = files.read_text(ruta);
  if (!text) return text.error();
  Result<void> verdict = success();
  {
    auto document = read_backup_rows(*text, std::nullopt);
    // A sealed file is a backup too; its password is asked for when it is imported.
    if (!document && document.error().text() != kPasswordRequiredText) verdict = document.error();
  }
  // The import that usually follows reads the file into the same buffer.
  give_back_answer_buffer(std::move(*text));
  return verdict;
}

}  // namespace nuvel::transfer

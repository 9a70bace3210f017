#pragma once
// The merge engine over a document's rows, as the readers of backup texts
// hand them over (transfer/merge.h takes a Json tree and reads its rows).
#include "backup_rows.h"
#include "core/database.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

Result<ResumenFusion> merge_import_document(Database& db, const BackupRows& document, bool merge);

}  // namespace nuvel::transfer

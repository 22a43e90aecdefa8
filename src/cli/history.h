#pragma once

#include "control/snapshotstore.h"

#include <QJsonObject>

namespace tl::cli {

// A snapshot as `history --json` lists it.
QJsonObject SnapshotJson(const TReaderSnapshot &snapshot);
// One change as the "changes" of a dry run and a diff list it.
QJsonObject ImageChangeJson(const TImageChange &change);

struct TContext;
// A dry run's outcome: each change on a line ("caption (key): old -> new", "light 3"), or
// {"changes": [...]} with `json`.
void PrintChanges(TContext &ctx, const QList<TImageChange> &changes, bool json);

} // namespace tl::cli

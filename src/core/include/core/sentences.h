#pragma once
// The native side's fixed sentences to the person using the program: what a
// command answers when what it was given cannot be taken. They are written
// here and nowhere else, in Spanish, the program's own language; the
// interface holds a text of its own for each, in every language it ships,
// and knows it by the exact sentence. The interface's test of those texts
// reads the string literals of this file, so write no other literal here.
// What the lower layers say (the database, the file system, the keyring
// library) is not a sentence of ours: where it helps, it follows one of these
// sentences as "<sentence>: <detail>", which the interface shows as its own
// text of the sentence with the detail after it as it came, or in its own
// words too when the detail is one of these sentences again.

namespace nuvel {

// Tasks, notes and work sessions.
inline constexpr const char* kEmptyTextText = "El texto está vacío";
inline constexpr const char* kEmptyNoteText = "La nota está vacía";
inline constexpr const char* kInvalidEffortText = "Esfuerzo inválido (baja | media | alta).";
inline constexpr const char* kInvalidTaskIdText = "Tarea inválida (id fuera de rango).";
inline constexpr const char* kInvalidMinutesText = "Minutos inválidos (de 0 a 9007199254740991).";

// Schedules and events.
inline constexpr const char* kScheduleNeedsNameText = "El horario necesita un nombre";
inline constexpr const char* kInvalidColorText = "Color inválido (#rrggbb).";
inline constexpr const char* kEventNeedsNameText = "El evento necesita un nombre";
inline constexpr const char* kEventNeedsTimeText = "El evento necesita una hora";
inline constexpr const char* kInvalidTimeText = "Hora inválida (HH:MM).";
inline constexpr const char* kInvalidDaysText = "Días inválidos (diario | L-V | S-D | siete cifras 0/1).";
inline constexpr const char* kInvalidDateText = "Fecha inválida (AAAA-MM-DD).";
inline constexpr const char* kInvalidNoticeText = "Aviso inválido (hasta 9007199254740991 minutos).";
inline constexpr const char* kInvalidRepeatText = "Repetición inválida (hasta 9007199254740991).";
inline constexpr const char* kDatePastYear9999Text = "La próxima fecha del evento pasa del año 9999";

// Backups, their password envelope, the local backups and the shared folder.
inline constexpr const char* kNotJsonText = "El archivo no es un respaldo válido (JSON).";
inline constexpr const char* kDamagedEnvelopeText = "El respaldo cifrado está incompleto o dañado.";
inline constexpr const char* kNotBackupText = "El archivo no parece un respaldo de Nuvel.";
inline constexpr const char* kSealFailedText = "No se pudo cifrar el respaldo.";
inline constexpr const char* kModoInvalidoText = "Modo de importación inválido (fusionar | reemplazar).";
inline constexpr const char* kInvalidBackupNameText = "Nombre de respaldo inválido.";
inline constexpr const char* kRelativeFolderText = "Carpeta inválida (debe ser una ruta absoluta).";
// Each followed by ": " and what the file system said.
inline constexpr const char* kLocalBackupNotReadText = "No se pudo leer el respaldo local";
inline constexpr const char* kBackupBeforeReplaceFailedText =
    "No se pudo guardar el respaldo previo al reemplazo; no se cambió nada";
// An import or a restore whose merge failed midway and was rolled back; what
// the database said follows.
inline constexpr const char* kBackupNotAppliedText = "No se pudo aplicar el respaldo; no se cambió nada";
// An export to a picked file whose database read failed; what the database said follows.
inline constexpr const char* kExportNotReadText = "No se pudieron leer tus datos para exportarlos";

// A file the user picked in a dialog (the shell's file plugin and the commands
// that take a picked file), each followed by ": " and what the system said.
inline constexpr const char* kPickedFileNotReadText = "No se pudo leer el archivo elegido";
inline constexpr const char* kPickedFileNotWrittenText = "No se pudo escribir el archivo elegido";
// Why a picked file was not written through a link of its path, followed by
// ": " and the link; it comes as the detail of the sentence above, and the
// interface words it too.
inline constexpr const char* kLinkNotFollowedText =
    "Un enlace en una carpeta donde todos pueden escribir solo se sigue si es tuyo o del dueño de la carpeta";

// The shared folder and the sync files: what could not be done, each
// followed by ": " and the file system's or the database's own detail,
// but for the first.
inline constexpr const char* kSyncPathNotFolderText = "La ruta elegida para sincronizar no es una carpeta.";
inline constexpr const char* kSyncFolderCreateText = "No se pudo crear la carpeta compartida";
inline constexpr const char* kSyncFileWriteText = "No se pudo escribir el archivo de sincronización en la carpeta";
inline constexpr const char* kSyncFolderListText = "No se pudo leer la carpeta compartida";
inline constexpr const char* kSyncMergeText = "No se pudieron fusionar los datos de otro dispositivo";

// Installed stories: a removal the file system refused, followed by ": "
// and its own words.
inline constexpr const char* kStoryNotRemovedText = "No se pudo quitar la historia";

// The keyring: a value under our name that another program left and that is no text.
inline constexpr const char* kStoredValueNotTextText = "Secret Service: valor guardado no es UTF-8 válido.";

}  // namespace nuvel

// The archive library, loaded when a Mandant archive is written or read:
// no other command needs it or the compressors it brings. Only the
// functions mandant_archive.cpp calls are here; a new one is added in the
// same way (the link fails until it is).
#include <archive.h>
#include <archive_entry.h>

#include "loader/on_demand_library.h"

namespace {

talvera::OnDemandLibrary& Libarchive() {
  static talvera::OnDemandLibrary library(TALVERA_ON_DEMAND_SONAME);
  return library;
}

}  // namespace

// Without the library no archive or entry is made, and every step after
// that reports a fatal error: the backup or restore fails as on a bad disk.
TALVERA_FORWARD(Libarchive(), struct archive*, archive_read_new, (void), (), nullptr)
TALVERA_FORWARD(Libarchive(), struct archive*, archive_write_new, (void), (), nullptr)
TALVERA_FORWARD(Libarchive(), struct archive_entry*, archive_entry_new, (void), (), nullptr)

TALVERA_FORWARD(Libarchive(), int, archive_read_support_filter_all, (struct archive * a), (a), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_support_format_tar, (struct archive * a), (a), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_support_format_zip, (struct archive * a), (a), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_open_filename,
                (struct archive * a, const char* filename, size_t blockSize), (a, filename, blockSize),
                ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_next_header, (struct archive * a, struct archive_entry** entry),
                (a, entry), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_data_block,
                (struct archive * a, const void** buff, size_t* size, la_int64_t* offset),
                (a, buff, size, offset), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_read_free, (struct archive * a), (a), ARCHIVE_FATAL)

TALVERA_FORWARD(Libarchive(), int, archive_write_add_filter_zstd, (struct archive * a), (a), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_write_set_format_pax_restricted, (struct archive * a), (a),
                ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_write_open_filename, (struct archive * a, const char* file),
                (a, file), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_write_header, (struct archive * a, struct archive_entry* entry),
                (a, entry), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), la_ssize_t, archive_write_data, (struct archive * a, const void* data, size_t size),
                (a, data, size), -1)
TALVERA_FORWARD(Libarchive(), int, archive_write_close, (struct archive * a), (a), ARCHIVE_FATAL)
TALVERA_FORWARD(Libarchive(), int, archive_write_free, (struct archive * a), (a), ARCHIVE_FATAL)

TALVERA_FORWARD(Libarchive(), void, archive_entry_free, (struct archive_entry * entry), (entry), (void)0)
TALVERA_FORWARD(Libarchive(), const char*, archive_entry_pathname, (struct archive_entry * entry), (entry),
                nullptr)
TALVERA_FORWARD(Libarchive(), void, archive_entry_set_pathname, (struct archive_entry * entry, const char* name),
                (entry, name), (void)0)
TALVERA_FORWARD(Libarchive(), void, archive_entry_set_size, (struct archive_entry * entry, la_int64_t size),
                (entry, size), (void)0)
TALVERA_FORWARD(Libarchive(), void, archive_entry_set_filetype, (struct archive_entry * entry, unsigned int type),
                (entry, type), (void)0)
TALVERA_FORWARD(Libarchive(), void, archive_entry_set_perm, (struct archive_entry * entry, mode_t mode),
                (entry, mode), (void)0)

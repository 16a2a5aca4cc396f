// The PostgreSQL client library, loaded when a data root is first bound to
// a server: a program on SQLite alone (nearly every workstation, every
// talvi-cli call) never maps it and the thirty libraries it needs. Only the
// functions the server engine and its tests call are here; a new one is
// added in the same way (the link fails until it is).
#include <libpq-fe.h>

#include <string>

#include "loader/on_demand_library.h"

namespace {

talvera::OnDemandLibrary& Libpq() {
  static talvera::OnDemandLibrary library(TALVERA_ON_DEMAND_SONAME);
  return library;
}

// What PQerrorMessage says when there is no library to ask.
char* LoadProblem() {
  static std::string text = Libpq().Problem() + "\n";
  return text.data();
}

}  // namespace

// Without the library no connection is made: the engine sees a server it
// cannot reach. Everything else is only ever called with what a connection
// gave, and gives a failure in any case.
TALVERA_FORWARD(Libpq(), PGconn*, PQconnectdb, (const char* conninfo), (conninfo), nullptr)
TALVERA_FORWARD(Libpq(), ConnStatusType, PQstatus, (const PGconn* conn), (conn), CONNECTION_BAD)
TALVERA_FORWARD(Libpq(), void, PQfinish, (PGconn* conn), (conn), (void)0)
TALVERA_FORWARD(Libpq(), char*, PQerrorMessage, (const PGconn* conn), (conn), LoadProblem())
TALVERA_FORWARD(Libpq(), PQnoticeProcessor, PQsetNoticeProcessor,
                (PGconn* conn, PQnoticeProcessor proc, void* arg), (conn, proc, arg), nullptr)
TALVERA_FORWARD(Libpq(), PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn),
                PQTRANS_UNKNOWN)
TALVERA_FORWARD(Libpq(), PGpipelineStatus, PQpipelineStatus, (const PGconn* conn), (conn),
                PQ_PIPELINE_OFF)
TALVERA_FORWARD(Libpq(), int, PQenterPipelineMode, (PGconn* conn), (conn), 0)
TALVERA_FORWARD(Libpq(), int, PQexitPipelineMode, (PGconn* conn), (conn), 0)
TALVERA_FORWARD(Libpq(), int, PQpipelineSync, (PGconn* conn), (conn), 0)

TALVERA_FORWARD(Libpq(), PGresult*, PQexec, (PGconn* conn, const char* query), (conn, query), nullptr)
TALVERA_FORWARD(Libpq(), PGresult*, PQexecParams,
                (PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                 const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                 int resultFormat),
                (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat),
                nullptr)
TALVERA_FORWARD(Libpq(), PGresult*, PQprepare,
                (PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                (conn, stmtName, query, nParams, paramTypes), nullptr)
TALVERA_FORWARD(Libpq(), PGresult*, PQexecPrepared,
                (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                 const int* paramLengths, const int* paramFormats, int resultFormat),
                (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat), nullptr)
TALVERA_FORWARD(Libpq(), int, PQsendPrepare,
                (PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                (conn, stmtName, query, nParams, paramTypes), 0)
TALVERA_FORWARD(Libpq(), int, PQsendQueryPrepared,
                (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                 const int* paramLengths, const int* paramFormats, int resultFormat),
                (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat), 0)
TALVERA_FORWARD(Libpq(), PGresult*, PQgetResult, (PGconn* conn), (conn), nullptr)

TALVERA_FORWARD(Libpq(), void, PQclear, (PGresult* res), (res), (void)0)
TALVERA_FORWARD(Libpq(), ExecStatusType, PQresultStatus, (const PGresult* res), (res), PGRES_FATAL_ERROR)
TALVERA_FORWARD(Libpq(), char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode),
                nullptr)
TALVERA_FORWARD(Libpq(), int, PQntuples, (const PGresult* res), (res), 0)
TALVERA_FORWARD(Libpq(), char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num),
                (res, tup_num, field_num), nullptr)
TALVERA_FORWARD(Libpq(), int, PQgetlength, (const PGresult* res, int tup_num, int field_num),
                (res, tup_num, field_num), 0)
TALVERA_FORWARD(Libpq(), char*, PQcmdStatus, (PGresult* res), (res), const_cast<char*>(""))
TALVERA_FORWARD(Libpq(), char*, PQcmdTuples, (PGresult* res), (res), const_cast<char*>(""))

# What the Windows build does not run under Wine, each with its reason
# (see tabulon_windows_skip in cmake/TabulonTesting.cmake).

set(servers "needs the PostgreSQL, MariaDB and Firebird test servers, which run only beside the Linux build")
tabulon_windows_skip(servers_connect "${servers}" LABELS servers)
tabulon_windows_skip(servers_unavailable "tests the servers fixture itself, which is not built for Windows" LABELS servers)
tabulon_windows_skip(catalogue_database_exists_tests "${servers}" LABELS catalogue)
tabulon_windows_skip(catalogue_firebird_reader_tests "${servers}" LABELS catalogue-firebird)
tabulon_windows_skip(catalogue_postgresql_reader_tests "${servers}" LABELS catalogue-postgresql)
tabulon_windows_skip(catalogue_mysql_reader_tests "${servers}" LABELS catalogue-mysql)
tabulon_windows_skip(cloner_servers_tests "${servers}" LABELS cloner)
tabulon_windows_skip(connection_server_tests "${servers}" LABELS connection query)
tabulon_windows_skip(importer_server_tests "${servers}" LABELS importer)
tabulon_windows_skip(tablemodel_builder_tests "${servers}" LABELS builder)
tabulon_windows_skip(transfer_matrix_tests "${servers}" LABELS transfer-matrix)
tabulon_windows_skip(transfer_edge_values_tests "${servers}" LABELS transfer-matrix edge-values)
tabulon_windows_skip(drivers_mysql_tests "${servers}" LABELS driver-mysql)
tabulon_windows_skip(drivers_postgresql_tests "${servers}" LABELS driver-postgresql)
tabulon_windows_skip(drivers_firebird_tests "${servers}" LABELS driver-firebird)

tabulon_windows_skip(drivers_freetds_tests
  "runs against FreeTDS's DB-Library, of which no Windows build is made here" LABELS driver-freetds)
tabulon_windows_skip(webservice_https_tests
  "the fake service's TLS side needs OpenSSL, of which no Windows build is made here" LABELS webservice)

// What a connection promises when things go wrong: failures are counted, one transaction sees one
// moment, nothing hangs, and no store answers for another.

#include "stores.h"

#include <QElapsedTimer>

#include <thread>

#include <netinet/tcp.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

constexpr PACKETDATATYPES PROFILE = PACKETDATATYPE_ICCPROFILE;
constexpr unsigned SRGB = 1476395008;  // the first profile
constexpr const char *OUTPUT = "1073741824";  // the first
constexpr const char *OTHER_OUTPUT = "1073741825";

/// A socket that listens on a free port of 127.0.0.2, or at a path.
int listenTo(const QByteArray &path = {})
{
    sockaddr_storage address = {};
    auto *const generic = reinterpret_cast<sockaddr *>(&address);
    generic->sa_family = path.isEmpty() ? AF_INET : AF_UNIX;
    if (path.isEmpty()) {
        reinterpret_cast<sockaddr_in *>(&address)->sin_addr = { htonl(INADDR_LOOPBACK + 1) };
    } else {
        qstrcpy(reinterpret_cast<sockaddr_un *>(&address)->sun_path, path.constData());
    }
    const int listener = ::socket(generic->sa_family, SOCK_STREAM, 0);
    ::bind(listener, generic, path.isEmpty() ? sizeof(sockaddr_in) : sizeof(sockaddr_un));
    ::listen(listener, 1);
    return listener;
}

/// The address of what listens on a port.
QByteArray addressOf(int listener)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    return "127.0.0.2:" + QByteArray::number(ntohs(address.sin_port));
}

/// Lets one PostgreSQL client in, and answers nothing that it asks then; what it said first.
QByteArray fallSilent(int listener)
{
    constexpr char WELCOME[] = "R\0\0\0\10\0\0\0\0S\0\0\0\30server_version\00015.0\0Z\0\0\0\5I";
    const int client = ::accept(listener, nullptr, nullptr);
    char text[1000];
    const auto size = ::recv(client, text, sizeof(text), 0);
    const QByteArray startup = QByteArray(text, int(size)).replace('\0', ' ');
    ::send(client, WELCOME, sizeof(WELCOME) - 1, 0);
    while (::recv(client, text, sizeof(text), 0) > 0) {}
    ::close(client);
    return startup;
}

// Where a server listens, and PGPORT.
constexpr Case SILENT_SERVERS[] = {
    { "at an address", "", "4711" },
    { "at a local socket", "/.s.PGSQL.5432", nullptr },
};

// URLs of a store named "url-ü", by which of the databases they are for.
constexpr Case GOOD_URLS[] = {
    { "a short scheme", "postgres://HOST/url-%C3%BC", "PostgreSQL" },
    { "a parameter of libpq", "postgresql://HOST/url-%C3%BC?sslmode=disable", "PostgreSQL" },
    { "the host as a parameter", "postgresql:///url-%C3%BC?host=127.0.0.1", "PostgreSQL" },
    { "an encoded path", "sqlite:FOLDER/url-%C3%BC", "SQLite" },
    { "a plain path", "sqlite:FOLDER/url-ü?busy_timeout=10", "SQLite" },
};

// What is said of a URL.
constexpr Case BAD_URLS[] = {
    { "no URL", "", "not a database URL" },
    { "a password", "postgresql://me:secret@host/x", "set PGPASSWORD" },
    { "a password as a parameter", "postgresql://host/x?password=secret", "set PGPASSWORD" },
    { "a password with @", "postgresql://me:sec@ret@host?colour=red",
        "postgresql://...: not of the form" },
    { "a password with /", "postgresql://me:se/secret@host/x", "postgresql://...: not of the" },
    { "a password without @", "postgresql://me:secret", "postgresql://...: not of the form" },
    { "a password in capitals", "postgresql://host/x?PASSWORD=secret", "postgresql://...: not" },
    { "libpq's other form", "host=h password = 'secret' dbname=x", "host=h password =...:" },
    { "an unknown parameter", "postgresql://host/x?colour=red", "not of the form" },
    { "another scheme", "mysql://me:secret@h/x?password=secret", "mysql://me:...@h/x?...:" },
    { "a semicolon", "postgresql://host/x?application_name=a;b", "cannot hold a semicolon" },
    { "no time", "postgresql://host/x?statement_timeout=soon", "times such as 500ms or 30s" },
    { "no path", "sqlite:", "no database is named" },
    { "a NUL in the path", "sqlite:a%00b", "NUL" },
    { "a lone percent", "sqlite:100%", "100%: a \"%\" is written %25" },
    { "a password in a path", "sqlite:me:secret@host/x", "me:...@host/x: no such file" },
};

}  // namespace

class tst_Connection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { Stores::addDatabases(); }
    void initTestCase() { QVERIFY(m_stores.start()); }
    void init();
    void aFailureStaysCountedAfterLaterSuccesses();
    void anItemThatLacksWhatItRefersToIsAnError();
    void aTransactionSeesOneMomentAndHoldsNoWriterUp();
    void aTransactionWithAFailureAnswersNothingMore();
    void aTransactionThatCannotBeginAnswersNothing();
    void profilesComeFromTheStoreOfTheirItem();
    void aDamagedStoreIsAnError();
    void aFileThatIsReadWithoutLocksMayNotChange();
    void aServerThatDiesAmongTheRowsIsAnError();
    void anIndexThatLostEntriesIsAnError();
    void theFirstCauseOfAMissingItemIsTold();
    void aSilentServerIsGivenUp();
    void aServerThatFallsSilentAtOnceIsGivenUp_data() { addRows(SILENT_SERVERS); }
    void aServerThatFallsSilentAtOnceIsGivenUp();
    void aServerThatLetsNobodyInIsGivenUp();
    void aQuietConnectionIsKeptAliveAndNotGivenUp();
    void aLockedTableIsGivenUp();
    void urlsAreThoseOfTheDatabase_data() { addRows(GOOD_URLS); }
    void urlsAreThoseOfTheDatabase();
    void badUrlsSayWhyWithoutTheirPassword_data() { addRows(BAD_URLS); }
    void badUrlsSayWhyWithoutTheirPassword();

private:
    QByteArray sample(const char *name) const { return m_stores.sample(name, m_isPostgres); }

    Stores m_stores;
    bool m_isPostgres = false;
};

void tst_Connection::init()
{
    QFETCH_GLOBAL(bool, isPostgres);
    m_isPostgres = isPostgres;
    Stores::isSkipped(isPostgres);
}

void tst_Connection::aFailureStaysCountedAfterLaterSuccesses()
{
    const QByteArray store = sample("counted");
    Client client(store);
    QVERIFY(!client.jobsOf(OUTPUT).isEmpty());
    QCOMPARE(client.server.failures(), 0U);
    QCOMPARE(client.error(), QByteArray());

    sql(store, "ALTER TABLE tq_job RENAME TO gone");
    QCOMPARE(client.jobsOf(OTHER_OUTPUT), QByteArrayList());
    QVERIFY(client.failed());
    const QByteArray reason = client.error();
    const QByteArray cause = m_isPostgres
        ? "counted: relation \"tq_job\" does not exist"
        : m_stores.path(str("counted")).toUtf8() + ": no such table: tq_job";
    QCOMPARE(reason, cause);

    sql(store, "ALTER TABLE gone RENAME TO tq_job");
    QVERIFY(!client.jobsOf(OTHER_OUTPUT).isEmpty());
    QVERIFY(!client.failed());
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.error(), reason);
}

void tst_Connection::anItemThatLacksWhatItRefersToIsAnError()
{
    const QByteArray store = sample("lacking");
    Client client(store);
    const auto profile = client.archive(PROFILE, SRGB);
    sql(store, "ALTER TABLE tq_icc_profile RENAME TO gone");
    QVERIFY(!client.archive(PACKETDATATYPE_JOB, 1));
    QVERIFY(client.failed());
    QCOMPARE(client.server.failures(), 1U);
    client.loaded(*dynamic_cast<ICCPROFILEDATA_CC *>(profile->packetable));
    QCOMPARE(client.server.failures(), 2U);
}

void tst_Connection::aTransactionSeesOneMomentAndHoldsNoWriterUp()
{
    const QByteArray store = sample("moment");
    Client client(store);
    const QByteArrayList before = client.jobsOf(OTHER_OUTPUT);
    {
        const TQReadTransaction transaction(client.server);
        {
            const TQReadTransaction inner(client.server);
            client.jobsOf(OUTPUT);
        }
        const QByteArray values = ", 'added', 1, 0 FROM tq_output";
        sql(store,
            "INSERT INTO tq_job (id, output_id, name, page, state) SELECT 1000000 + id % 9999, id" +
                values);
        QCOMPARE(sql(store, "SELECT count(*) FROM tq_job WHERE name = 'added'"),
            QByteArrayList({ "5" }));
        QCOMPARE(client.jobsOf(OTHER_OUTPUT), before);
    }
    QVERIFY(client.jobsOf(OTHER_OUTPUT).contains("added"));
    QCOMPARE(client.server.failures(), 0U);
}

void tst_Connection::aTransactionWithAFailureAnswersNothingMore()
{
    const QByteArray store = sample("broken");
    Client client(store);
    {
        const TQReadTransaction transaction(client.server);
        sql(store, "ALTER TABLE tq_job RENAME TO gone");
        QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
        const QByteArray reason = client.error();
        sql(store, "ALTER TABLE gone RENAME TO tq_job");
        QCOMPARE(client.jobsOf(OTHER_OUTPUT), QByteArrayList());
        QVERIFY(client.failed());
        ICCPROFILEDATA_CC profile;
        profile.setName("sRGB");
        QCOMPARE(client.loaded(profile), QByteArray("SI 30\nTI 0\n"));
        QCOMPARE(client.error(), reason);
    }
    QVERIFY(!client.jobsOf(OTHER_OUTPUT).isEmpty());
    QCOMPARE(client.server.failures(), 3U);
}

void tst_Connection::aTransactionThatCannotBeginAnswersNothing()
{
    if (!m_isPostgres) {
        return;  // whose connection is never lost
    }
    const QByteArray store = sample("begin");
    Client client(store);
    sql(store,
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'begin' "
        "AND pid <> pg_backend_pid()");
    {
        const TQReadTransaction transaction(client.server);
        QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
        QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
    }
    QVERIFY(!client.jobsOf(OUTPUT).isEmpty());
    QCOMPARE(client.server.failures(), 3U);
}

// Two databases of one server have the same host and port; files have numbers for ports.
void tst_Connection::profilesComeFromTheStoreOfTheirItem()
{
    Client one(sample("first"));
    ICCPROFILEDATA_CC named;  // of no store
    named.setName("sRGB");
    const TQPacketable empty(named);
    {
        const QByteArray second = sample("second");
        sql(second, "UPDATE tq_icc_profile SET data = 'other' WHERE name = 'sRGB'");
        const QByteArray stored = "\n7 5 " + QByteArray("other").toBase64() + '\n';
        Client two(second);
        QVERIFY(two.profile(SRGB).contains(stored));
        QVERIFY(!one.profile(SRGB).contains(stored));
        QVERIFY(one.profile(SRGB).size() > 1000);
        const auto node = two.archive(PROFILE, SRGB);
        ICCPROFILEDATA_CC copy = *dynamic_cast<ICCPROFILEDATA_CC *>(node->packetable);
        QVERIFY(two.loaded(copy).contains(stored));
        QCOMPARE(two.loaded(named).contains(stored), !m_isPostgres);
        QCOMPARE(packetOf(named) == packetOf(empty), m_isPostgres);
    }
    QVERIFY(one.loaded(named).size() > 1000);  // now there is one only
}

void tst_Connection::aDamagedStoreIsAnError()
{
    if (m_isPostgres) {
        return;  // whose files are its own business
    }
    constexpr char TABLE_PAGE = 0x0d;
    constexpr char INDEX_PAGE = 0x0a;
    constexpr int PAGE_SIZE = 4096;
    constexpr int FIRST_ENTRY_AT = 8;
    const QByteArray store = sample("damaged");
    const QByteArray whole = contentOf(m_stores.path(str("damaged")));
    for (const char kind : { TABLE_PAGE, INDEX_PAGE }) {
        QByteArray pages = whole;
        for (int page = 2 * PAGE_SIZE; page < int(pages.size()); page += PAGE_SIZE) {
            if (pages[page] == kind) {  // its first entry is behind its end
                pages[page + FIRST_ENTRY_AT] = char(pages[page + FIRST_ENTRY_AT] | 0x40);
            }
        }
        write(m_stores.path(str("damaged")), pages);
        Client client(store);
        QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
        QVERIFY(client.failed());
        QVERIFY2(client.error().endsWith("malformed"), client.error().constData());
    }
    write(m_stores.path(str("damaged")), whole.chopped(1));
    QVERIFY(Client(store).error().endsWith("malformed"));
}

void tst_Connection::aFileThatIsReadWithoutLocksMayNotChange()
{
    if (m_isPostgres) {
        return;  // which always locks
    }
    QVERIFY(QDir(m_stores.folder.path()).mkdir(str("closed")));
    const QByteArray store = sample("closed/store");
    const auto allow = [this](const char *name, mode_t mode) {
        return ::chmod(m_stores.path(str(name)).toUtf8().constData(), mode) == 0;
    };
    QVERIFY(allow("", 0755));
    QVERIFY(allow("closed/store", 0444));
    QVERIFY(allow("closed", 0555));
    (void)!::setresuid(65534, 65534, uid_t(-1));  // root may write everywhere
    Client client(store);
    const QByteArrayList jobs = client.jobsOf(OUTPUT);
    (void)!::setresuid(0, 0, uid_t(-1));
    QVERIFY(allow("closed", 0755));
    QVERIFY(allow("closed/store", 0644));
    QVERIFY(!jobs.isEmpty());
    sql(store, "DELETE FROM tq_job WHERE state = 1");
    QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
    const QByteArray reason = ": the store was changed while it was read";
    QCOMPARE(client.error(), m_stores.path(str("closed/store")).toUtf8() + reason);
}

void tst_Connection::aServerThatDiesAmongTheRowsIsAnError()
{
    if (!m_isPostgres) {
        return;  // no server to lose
    }
    const QByteArray store = sample("lost");
    Client client(store);
    sql(store,
        "INSERT INTO tq_job (id, output_id, name, page, state, remark) "
        "SELECT 9999 + n, 1073741824, n, 1, 0, repeat('x', 20000) FROM generate_series(1, 5000) n");
    std::thread killer([this, &store] {
        const QByteArray sending =
            "SELECT 1 FROM pg_stat_activity WHERE wait_event = 'ClientWrite'";
        for (int i = 0; i < 1000 && sql(store, sending).isEmpty(); ++i) {}
        m_stores.postgres.stop();
    });
    QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
    killer.join();
    QVERIFY(client.failed());
    QVERIFY(!client.error().contains('\n'));
    QVERIFY(m_stores.postgres.start());
    QVERIFY(client.jobsOf(OUTPUT).size() > 5000);
    QVERIFY(!client.failed());
}

// SQLite itself reads such an index without a complaint, and finds fewer rows by it.
void tst_Connection::anIndexThatLostEntriesIsAnError()
{
    if (m_isPostgres) {
        return;  // whose files are its own business
    }
    constexpr int PAGE_SIZE = 4096;
    constexpr int ENTRIES_AT = 3;  // their number, in the header of a page
    const QByteArray store = sample("lost");
    const int root =
        sql(store, "SELECT rootpage FROM sqlite_master WHERE name = 'tq_job_by_output'")
            .value(0)
            .toInt();
    QByteArray pages = contentOf(m_stores.path(str("lost")));
    const int header = PAGE_SIZE * (root - 1);
    pages[header + ENTRIES_AT] = 0;
    pages[header + ENTRIES_AT + 1] = 1;
    write(m_stores.path(str("lost")), pages);
    Client client(store);
    {
        const TQReadTransaction transaction(client.server);
        client.jobsOf(OUTPUT);
    }
    QCOMPARE(client.server.failures(), 1U);
    QVERIFY2(client.error().endsWith("malformed"), client.error().constData());
}

// An item refers to several others; what fails after the first failure says nothing of its cause.
void tst_Connection::theFirstCauseOfAMissingItemIsTold()
{
    const QByteArray store = sample("cause");
    const QByteArray job = sql(store, "SELECT id FROM tq_job WHERE book_id > 0").value(0);
    Client client(store);
    sql(store, "ALTER TABLE tq_book RENAME TO gone");
    const TQReadTransaction transaction(client.server);
    TQLPCOMMANDS command;
    ZQ_MESSAGE_ID message;
    const TQKEY_ELEMENT key { job.toUInt(), PACKETDATATYPE_JOB };
    QVERIFY(!client.server.getArchiveNode(command, message, PACKETDATATYPE_JOB, key));
    QCOMPARE(client.server.failures(), 1U);
    QVERIFY2(client.error().contains("tq_book"), client.error().constData());
}

void tst_Connection::aSilentServerIsGivenUp()
{
    if (!m_isPostgres) {
        return;  // no server
    }
    const QByteArray store = sample("silent");
    Client client(store + "?response_timeout=1&application_name=silent");
    QVERIFY(!client.jobsOf(OUTPUT).isEmpty());
    const QByteArrayList processes =
        sql(store, "SELECT pid FROM pg_stat_activity WHERE application_name = 'silent'");
    QCOMPARE(processes.size(), 1);
    QElapsedTimer time;
    time.start();
    ::kill(processes.at(0).toInt(), SIGSTOP);
    QCOMPARE(client.jobsOf(OTHER_OUTPUT), QByteArrayList());
    ::kill(processes.at(0).toInt(), SIGCONT);
    QVERIFY(time.elapsed() < 5000);
    QCOMPARE(client.error(), QByteArray("silent: no answer from the server for 1 s"));
    QVERIFY(!client.jobsOf(OTHER_OUTPUT).isEmpty());
}

void tst_Connection::aServerThatFallsSilentAtOnceIsGivenUp()
{
    if (!m_isPostgres) {
        return;  // no server
    }
    const auto &row = currentRow<Case>();
    const QByteArray folder = m_stores.folder.path().toUtf8();
    const bool isLocal = *row.given;
    const int listener = listenTo(isLocal ? folder + row.given : QByteArray());
    QByteArray startup;
    std::thread server([&] { startup = fallSilent(listener); });
    const QByteArray where =
        isLocal ? "/x?host=" + folder + '&' : "visitor@" + addressOf(listener) + "/x?";
    const QByteArray port = qgetenv("PGPORT");
    row.expected ? qputenv("PGPORT", row.expected) : qunsetenv("PGPORT");
    QElapsedTimer time;
    time.start();
    Client client("postgresql://" + where +
        "sslmode=disable&gssencmode=disable&user=visitor&response_timeout=1&"
        "options=-c%20geqo%3Doff");
    qputenv("PGPORT", port);
    server.join();
    ::close(listener);
    QVERIFY(time.elapsed() < 5000);
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.error(), QByteArray("x: no answer from the server for 1 s"));
    QVERIFY2(startup.contains(" user visitor database x options -c client_min_messages=error "
                              "-c statement_timeout=30s -c lock_timeout=10s -c geqo=off "),
        startup.constData());
}

void tst_Connection::aServerThatLetsNobodyInIsGivenUp()
{
    if (!m_isPostgres) {
        return;  // no server
    }
    const int listener = listenTo();
    QElapsedTimer time;
    time.start();
    Client client("postgresql://tester@" + addressOf(listener) + "/x?response_timeout=20");
    ::close(listener);
    QVERIFY(time.elapsed() < 15000);
    QVERIFY2(client.error().contains("timeout expired"), client.error().constData());
}

void tst_Connection::aQuietConnectionIsKeptAliveAndNotGivenUp()
{
    if (!m_isPostgres) {
        return;  // no server
    }
    Client client(sample("quiet") + "?response_timeout=1");
    const auto option = [](int socket, int name) {
        int value = 0;
        socklen_t size = sizeof(value);
        return ::getsockopt(socket, IPPROTO_TCP, name, &value, &size) == 0 ? value : -1;
    };
    QList<QList<int>> keepalives;  // of the process's connections: idle, interval, count
    for (int socket = 3; socket < 100; ++socket) {
        keepalives += { option(socket, TCP_KEEPIDLE), option(socket, TCP_KEEPINTVL),
            option(socket, TCP_KEEPCNT) };
    }
    QVERIFY(keepalives.contains({ 30, 10, 3 }));
    QVERIFY(!client.jobsOf(OUTPUT).isEmpty());
    QTest::qSleep(1500);
    QVERIFY(!client.jobsOf(OUTPUT).isEmpty());
    QCOMPARE(client.server.failures(), 0U);
}

void tst_Connection::aLockedTableIsGivenUp()
{
    const QByteArray store = sample("locked");
    auto locker = QSqlDatabase::addDatabase(str(m_isPostgres ? "QPSQL" : "QSQLITE"), str("lock"));
    locker.setDatabaseName(m_isPostgres ? str("locked") : m_stores.path(str("locked")));
    QVERIFY(locker.open());
    QSqlQuery lock(locker);
    for (const char *statement : { "PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE", "BEGIN",
             "LOCK TABLE tq_job", "UPDATE tq_job SET page = 1 WHERE id = 1" }) {
        lock.exec(str(statement));  // what the database knows of these
    }
    QElapsedTimer time;
    time.start();
    Client client(store + (m_isPostgres ? "?lock_timeout=300ms" : "?busy_timeout=300"));
    QCOMPARE(client.jobsOf(OUTPUT), QByteArrayList());
    QVERIFY(time.elapsed() < 3000);
    QVERIFY2(client.error().contains("lock"), client.error().constData());
    lock = QSqlQuery();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(str("lock"));
    QVERIFY(!Client(store).jobsOf(OUTPUT).isEmpty());
}

void tst_Connection::urlsAreThoseOfTheDatabase()
{
    const auto &row = currentRow<Case>();
    if (m_isPostgres != (QByteArray(row.expected) == "PostgreSQL")) {
        return;
    }
    sample("url-ü");
    QByteArray url = row.given;
    url.replace("HOST", "tester@127.0.0.1:" + qgetenv("PGPORT"));
    url.replace("FOLDER", m_stores.folder.path().toUtf8());
    Client client(url);
    QCOMPARE(client.error(), QByteArray());
    QCOMPARE(client.server.getConnectedHostname(), m_isPostgres ? "127.0.0.1" : "localhost");
    const int port = client.server.getConnectedPortnum();
    QVERIFY(m_isPostgres ? port == qgetenv("PGPORT").toInt() : port > 0);
}

void tst_Connection::badUrlsSayWhyWithoutTheirPassword()
{
    const auto &row = currentRow<Case>();
    Client client(row.given);
    QVERIFY2(client.error().contains(row.expected), client.error().constData());
    QVERIFY2(!client.error().contains("secret"), client.error().constData());
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.server.getConnectedPortnum(), 0);
    QCOMPARE(client.jobsOf("1"), QByteArrayList());
    QVERIFY(client.failed());
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"

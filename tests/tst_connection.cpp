// What a connection promises when things go wrong: failures are counted, one transaction sees one
// moment, nothing hangs, and no store answers for another.

#include "postgres.h"
#include "tqcommserver.h"
#include "tqitems.h"
#include "tqstore.h"

#include <QElapsedTimer>

#include <thread>

namespace {

constexpr PACKETDATATYPES PROFILE = PACKETDATATYPE_ICCPROFILE;

/// A connection, and its queries by the names of what they list.
class Client
{
public:
    explicit Client(const QByteArray &url) : server(url.constData()) {}

    QByteArrayList jobsOf(const QByteArray &output)
    {
        return names<TQJOB>(server.getJobqueue(m_command, m_message, TQQUEUE_ALL, SORTTYPE_NAME,
                                SORTORDER_ASCENDING, output.toInt()),
            PACKETDATATYPE_JOB);
    }
    bool failed() { return server.iserror(m_command); }
    QByteArray error() const { return server.errorText(); }
    /// The packet text of an ICC profile with its bytes.
    QByteArray profile(unsigned id)
    {
        const std::unique_ptr<ArchiveNode> node(
            server.getArchiveNode(m_command, m_message, PROFILE, { id, PROFILE }));
        auto *item = dynamic_cast<ICCPROFILEDATA_CC *>(node->packetable);
        std::string host = server.getConnectedHostname();
        item->load(host, static_cast<unsigned short>(server.getConnectedPortnum()));
        return packetOf(*item);
    }

    TQCommServer server;

private:
    template<typename Record>
    static QByteArrayList names(Record *records, PACKETDATATYPES family)
    {
        QByteArrayList list;
        auto *head = reinterpret_cast<TQLISTRECORD *>(records);
        for (TQLISTRECORD *record = head; record; record = record->next) {
            list += reinterpret_cast<Record *>(record)->name;
        }
        TQPacketFreeList(&head, family);
        return list;
    }

    TQLPCOMMANDS m_command;
    ZQ_MESSAGE_ID m_message;
};

}  // namespace

class tst_Connection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void init();
    void aFailureStaysCountedAfterLaterSuccesses();
    void aTransactionSeesOneMomentAndHoldsNoWriterUp();
    void aTransactionWithAFailureAnswersNothingMore();
    void profilesComeFromTheStoreOfTheirItem();
    void aDamagedStoreIsAnError();
    void aSilentServerIsGivenUp();
    void aServerThatFallsSilentAtOnceIsGivenUp();
    void aLockedTableIsGivenUp();
    void urlsAreThoseOfTheDatabase_data();
    void urlsAreThoseOfTheDatabase();
    void badUrlsSayWhyWithoutTheirPassword_data();
    void badUrlsSayWhyWithoutTheirPassword();

private:
    /// A store with the sample, of the kind that the row of the whole test names.
    QByteArray newStore(const char *name) const;
    /// Ids of outputs, as text.
    static QByteArrayList outputsOf(const QByteArray &store)
    {
        return sql(store, "SELECT id FROM tq_output ORDER BY id");
    }

    QTemporaryDir m_folder;
    PostgresServer m_postgres;
};

void tst_Connection::initTestCase_data()
{
    QTest::addColumn<bool>("isPostgres");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

void tst_Connection::initTestCase()
{
    QVERIFY(!m_postgres.isInstalled() || m_postgres.start());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        qFatal("nothing is printed, but: %s", qPrintable(text));
    });
}

void tst_Connection::init()
{
    QFETCH_GLOBAL(bool, isPostgres);
    if (isPostgres && !m_postgres.isInstalled()) {
        QTest::qSkip("PostgreSQL is not installed", __FILE__, __LINE__);
    }
}

QByteArray tst_Connection::newStore(const char *name) const
{
    QFETCH_GLOBAL(bool, isPostgres);
    const QByteArray url =
        isPostgres ? m_postgres.url(name) : "sqlite:" + m_folder.filePath(str(name)).toUtf8();
    std::string error;
    if (!TQCreateSampleStore(url.constData(), {}, error)) {
        qFatal("%s", error.c_str());
    }
    return url;
}

void tst_Connection::aFailureStaysCountedAfterLaterSuccesses()
{
    const QByteArray store = newStore("counted");
    const QByteArrayList outputs = outputsOf(store);
    Client client(store);
    QVERIFY(!client.jobsOf(outputs.at(0)).isEmpty());
    QCOMPARE(client.server.failures(), 0U);
    QCOMPARE(client.error(), QByteArray());

    sql(store, "ALTER TABLE tq_job RENAME TO gone");
    QCOMPARE(client.jobsOf(outputs.at(1)), QByteArrayList());
    QVERIFY(client.failed());
    const QByteArray reason = client.error();
    QVERIFY2(reason.startsWith("counted: ") || reason.contains("/counted: "), reason.constData());
    QVERIFY2(!reason.contains("SELECT") && !reason.contains("LINE"), reason.constData());

    sql(store, "ALTER TABLE gone RENAME TO tq_job");
    QVERIFY(!client.jobsOf(outputs.at(2)).isEmpty());
    QVERIFY(!client.failed());
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.error(), reason);
}

void tst_Connection::aTransactionSeesOneMomentAndHoldsNoWriterUp()
{
    const QByteArray store = newStore("moment");
    const QByteArrayList outputs = outputsOf(store);
    Client client(store);
    const QByteArrayList before = client.jobsOf(outputs.at(1));
    {
        const TQReadTransaction transaction(client.server);
        const TQReadTransaction inner(client.server);
        client.jobsOf(outputs.at(0));
        const QByteArray values = ", 'added', 1, 0 FROM tq_output";
        sql(store,
            "INSERT INTO tq_job (id, output_id, name, page, state) SELECT 1000000 + id % 9999, id" +
                values);
        QCOMPARE(sql(store, "SELECT count(*) FROM tq_job WHERE name = 'added'").value(0).toInt(),
            int(outputs.size()));
        QCOMPARE(client.jobsOf(outputs.at(1)), before);
    }
    QVERIFY(client.jobsOf(outputs.at(1)).contains("added"));
    QCOMPARE(client.server.failures(), 0U);
}

void tst_Connection::aTransactionWithAFailureAnswersNothingMore()
{
    const QByteArray store = newStore("broken");
    const QByteArrayList outputs = outputsOf(store);
    Client client(store);
    {
        const TQReadTransaction transaction(client.server);
        sql(store, "ALTER TABLE tq_job RENAME TO gone");
        QCOMPARE(client.jobsOf(outputs.at(0)), QByteArrayList());
        const QByteArray reason = client.error();
        sql(store, "ALTER TABLE gone RENAME TO tq_job");
        QCOMPARE(client.jobsOf(outputs.at(1)), QByteArrayList());
        QVERIFY(client.failed());
        QCOMPARE(client.error(), reason);
    }
    QVERIFY(!client.jobsOf(outputs.at(1)).isEmpty());
    QCOMPARE(client.server.failures(), 2U);
}

// Two databases of one server have the same host and port.
void tst_Connection::profilesComeFromTheStoreOfTheirItem()
{
    const QByteArray first = newStore("first");
    const QByteArray second = newStore("second");
    sql(second, "UPDATE tq_icc_profile SET data = 'other' WHERE name = 'sRGB'");
    const unsigned id =
        sql(first, "SELECT id FROM tq_icc_profile WHERE name = 'sRGB'").value(0).toUInt();
    Client one(first);
    Client two(second);
    const QByteArray stored = QByteArray("other").toBase64();
    QVERIFY(two.profile(id).contains("\n7 5 " + stored + '\n'));
    QVERIFY(!one.profile(id).contains(stored));
    QVERIFY(one.profile(id).size() > 1000);
    QVERIFY(two.profile(id).contains(stored));
}

void tst_Connection::aDamagedStoreIsAnError()
{
    QFETCH_GLOBAL(bool, isPostgres);
    if (isPostgres) {
        return;  // whose files are its own business
    }
    const QByteArray store = newStore("damaged");
    const QByteArrayList outputs = outputsOf(store);
    const int root =
        sql(store, "SELECT rootpage FROM sqlite_master WHERE name = 'tq_job'").value(0).toInt();
    QFile file(m_folder.filePath(str("damaged")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(4096 * (root - 1)));
    QCOMPARE(file.write(QByteArray(4096, '\x55')), qint64(4096));
    file.close();
    Client client(store);
    QCOMPARE(client.jobsOf(outputs.at(0)), QByteArrayList());
    QVERIFY(client.failed());
    QVERIFY2(client.error().endsWith("malformed"), client.error().constData());
}

void tst_Connection::aSilentServerIsGivenUp()
{
    QFETCH_GLOBAL(bool, isPostgres);
    if (!isPostgres) {
        return;  // no server
    }
    const QByteArray store = newStore("silent");
    const QByteArrayList outputs = outputsOf(store);
    Client client(store + "?response_timeout=1");
    QVERIFY(!client.jobsOf(outputs.at(0)).isEmpty());
    const QByteArrayList processes = sql(store,
        "SELECT pid FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
        "datname = current_database()");
    QCOMPARE(processes.size(), 1);
    QElapsedTimer time;
    time.start();
    ::kill(processes.at(0).toInt(), SIGSTOP);
    QCOMPARE(client.jobsOf(outputs.at(1)), QByteArrayList());
    ::kill(processes.at(0).toInt(), SIGCONT);
    QVERIFY(time.elapsed() < 5000);
    QCOMPARE(client.error(), QByteArray("silent: no answer from the server for 1 s"));
    QVERIFY(!client.jobsOf(outputs.at(1)).isEmpty());
}

// One that lets the client in, and never answers what it asks then.
void tst_Connection::aServerThatFallsSilentAtOnceIsGivenUp()
{
    QFETCH_GLOBAL(bool, isPostgres);
    if (!isPostgres) {
        return;  // no server
    }
    sockaddr_in address = { AF_INET, 0, { htonl(INADDR_LOOPBACK) }, {} };
    socklen_t size = sizeof(address);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
    QCOMPARE(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    std::thread server([listener] {
        const int client = ::accept(listener, nullptr, nullptr);
        char startup[1000];
        const char welcome[] = "R\0\0\0\10\0\0\0\0S\0\0\0\30server_version\00015.0\0Z\0\0\0\5I";
        ::recv(client, startup, sizeof(startup), 0);
        ::send(client, welcome, sizeof(welcome) - 1, 0);
        while (::recv(client, startup, sizeof(startup), 0) > 0) {}
        ::close(client);
    });
    QElapsedTimer time;
    time.start();
    const QtMessageHandler strict = qInstallMessageHandler(nullptr);  // Qt warns as it connects
    Client client("postgresql://tester@127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)) +
        "/x?sslmode=disable&gssencmode=disable&response_timeout=1");
    qInstallMessageHandler(strict);
    server.join();
    ::close(listener);
    QVERIFY(time.elapsed() < 5000);
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.error(), QByteArray("x: no answer from the server for 1 s"));
}

void tst_Connection::aLockedTableIsGivenUp()
{
    QFETCH_GLOBAL(bool, isPostgres);
    const QByteArray store = newStore("locked");
    const QByteArrayList outputs = outputsOf(store);
    auto locker = QSqlDatabase::addDatabase(str(isPostgres ? "QPSQL" : "QSQLITE"), str("lock"));
    locker.setDatabaseName(isPostgres ? str("locked") : m_folder.filePath(str("locked")));
    QVERIFY(locker.open());
    QSqlQuery lock(locker);
    for (const char *statement : { "PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE", "BEGIN",
             "LOCK TABLE tq_job", "UPDATE tq_job SET page = 1 WHERE id = 1" }) {
        lock.exec(str(statement));  // what the database knows of these
    }
    QElapsedTimer time;
    time.start();
    Client client(store + (isPostgres ? "?lock_timeout=300ms" : "?busy_timeout=300"));
    QCOMPARE(client.jobsOf(outputs.at(0)), QByteArrayList());
    QVERIFY(time.elapsed() < 3000);
    QVERIFY2(client.error().contains("lock"), client.error().constData());
    lock = QSqlQuery();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(str("lock"));
    QVERIFY(!Client(store).jobsOf(outputs.at(0)).isEmpty());
}

void tst_Connection::urlsAreThoseOfTheDatabase_data()
{
    QTest::addColumn<bool>("isServers");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("a short scheme") << true << QByteArray("postgres://HOST/url-%C3%BC");
    QTest::newRow("a parameter of libpq")
        << true << QByteArray("postgresql://HOST/url-%C3%BC?sslmode=disable");
    QTest::newRow("the host as a parameter")
        << true << QByteArray("postgresql:///url-%C3%BC?host=127.0.0.1");
    QTest::newRow("an encoded path") << false << QByteArray("sqlite:FOLDER/url-%C3%BC");
    QTest::newRow("a plain path") << false << QByteArray("sqlite:FOLDER/url-ü?busy_timeout=10");
}

void tst_Connection::urlsAreThoseOfTheDatabase()
{
    QFETCH_GLOBAL(bool, isPostgres);
    QFETCH(bool, isServers);
    QFETCH(QByteArray, url);
    if (isServers != isPostgres) {
        return;
    }
    if (QTest::currentDataTag() == QByteArray("a short scheme") ||
        QTest::currentDataTag() == QByteArray("an encoded path")) {
        newStore("url-ü");
    }
    url.replace("HOST", "tester@127.0.0.1:" + qgetenv("PGPORT"));
    url.replace("FOLDER", m_folder.path().toUtf8());
    Client client(url);
    QCOMPARE(client.error(), QByteArray());
    QVERIFY(client.server.getConnectedPortnum() > 0);
    QCOMPARE(client.server.getConnectedHostname(), isPostgres ? "127.0.0.1" : "localhost");
}

void tst_Connection::badUrlsSayWhyWithoutTheirPassword_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("message");
    const auto row = [](const char *name, const char *url, const char *message) {
        QTest::newRow(name) << QByteArray(url) << QByteArray(message);
    };
    row("no URL", "", "not a database URL");
    row("another scheme", "mysql://me:secret@host/x", "mysql://me:...@host/x: not a database URL");
    row("a password", "postgresql://me:secret@host/x", "set PGPASSWORD");
    row("a password as a parameter", "postgresql://host/x?password=secret", "set PGPASSWORD");
    row("a password with @", "postgresql://me:sec@ret@host?colour=red",
        "postgresql://me:...@host?colour=red: not");
    row("a password with /", "postgresql://me:se/secret@host/x", "postgresql://me:...@host/x: not");
    row("an unknown parameter", "postgresql://host/x?colour=red", "not of the form");
    row("no time", "postgresql://host/x?statement_timeout=soon", "times such as 500ms or 30s");
    row("no path", "sqlite:", "no database is named");
    row("a NUL in the path", "sqlite:a%00b", "NUL");
    row("a lone percent", "sqlite:100%", "100%: a \"%\" is written %25");
    row("an unknown option", "sqlite:a?cache=shared", "busy_timeout=MILLISECONDS");
    row("a password in a path", "sqlite:me:secret@host/x", "me:...@host/x: no such file");
}

void tst_Connection::badUrlsSayWhyWithoutTheirPassword()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, message);
    Client client(url);
    QVERIFY2(client.error().contains(message), client.error().constData());
    QVERIFY2(!client.error().contains("secret"), client.error().constData());
    QCOMPARE(client.server.failures(), 1U);
    QCOMPARE(client.server.getConnectedPortnum(), 0);
    QCOMPARE(client.jobsOf("1"), QByteArrayList());
    QVERIFY(client.failed());
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"

#include "postgres.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// The lines of these tests are the shell's, in a folder of their own; "$0" is the command.
constexpr char FUNCTIONS[] = R"sh(
tqxml() { "$0" "$@"; }
xml() { printf "$1" | tqxml convert --to xml $2; }
packet() { printf "$1" | tqxml convert --to packet $2; }
item() { packet '<item datatype="15">'"$1"'</item>' $2; }
deep() { yes "$1" | head -n $2; }
lists() { test $(tqxml list $2 --database store.db | tail -n +3 | wc -l) = $1; }
stopped() { timeout --preserve-status -s $1 1 "$0" init never.db --jobs 9000000; }
on_full_disk() {  # or under a limit for files, where none may be mounted
    if unshare -rm mount -t tmpfs none folder 2>/dev/null; then
        unshare -rm sh -c 'mount -t tmpfs -o size=1600k none folder && cp store.db large.icc folder
            cd folder && { "$0" "$@"; code=$?; cmp store.db ../store.db && [ $(ls -A | wc -l) = 2 ] &&
            exit $code; exit 9; }' "$0" "$@"
    else trap '' XFSZ; ulimit -f 300; tqxml "$@"; fi
}
as_stranger() {  # who may not write the store, and so leaves what SQLite made beside it
    setpriv $(test $(id -u) != 0 || echo --bounding-set=-all) "$0" "$@"
    code=$?; rm -f readonly.db-wal readonly.db-shm; return $code
}
imported() {
    cp $ICC/Gray.icc "a é.icc"; key=$(tqxml import-icc "$1" "a é.icc" | sed -n '3s/ .*//p')
    tqxml show profile $key --database "$1" | grep -q ">$(base64 -w 0 "a é.icc")<" && rm "a é.icc"
}
readers() {  # while one writes
    for i in 1 2 3 4 5 6; do tqxml list jobs --database $1 >read.$i 2>&1 & done
    for i in 1 2 3; do tqxml import-icc $1 $ICC/sRGB.icc >wrote || exit 1; done; wait
    for i in 2 3 4 5 6; do cmp read.1 read.$i || exit 1; done; grep -q Middlemarch read.1; rm read.* wrote
}
)sh";

constexpr char PREPARE[] = R"sh(
tqxml init store.db && for name in locked newer readonly; do cp store.db $name.db; done
head -c 99999 store.db >cut.db; head -c -1 store.db >end.db
head -c 5000 $ICC/ITULab.icc >text.db; : >empty.db; mkdir folder
head -c 100 $ICC/Gray.icc >short.icc; chmod 444 readonly.db
cp $ICC/ITULab.icc large.icc
cat $ICC/Gray.icc text.db >long.icc; sed s/acsp/pcsa/ $ICC/Gray.icc >unsigned.icc
printf '[here]\npassword=secret\n' >services
)sh";

// Behind the "#": the exit code, and what the one line on standard error says if there is any.
constexpr char LINES[] = R"sh(
tqxml  # 2 no command
tqxml frobnicate  # 2 frobnicate
tqxml list owners  # 2 owners
tqxml list jobs --key  # 2 --key
tqxml list jobs --format html  # 2 html
tqxml list outputs --key 1:8  # 2 key
tqxml show job  # 2 key
tqxml convert  # 2 --to
tqxml init  # 2 database
tqxml init a.db --jobs many  # 2 many
tqxml import-icc a.db  # 2 files
tqxml list jobs --key 1f  # 2 1f
tqxml list jobs --key 1f:g  # 2 1f:g
tqxml show job 0x1:8  # 2 0x1:8
tqxml list jobs --database ''  # 1 no database
tqxml list jobs --key "$(printf '\351')"  # 2 UTF-8
tqxml show job fffff:15  # 1 fffff:15
tqxml convert --to xml missing  # 1 missing
tqxml convert --to packet folder  # 1 directory
for c in list show convert init import-icc; do tqxml $c -h | grep -q "tqxml $c" || exit; done  # 0
tqxml --version | grep -q '^tqxml 1[.]'  # 0
xml ''  # 1 no item
xml 'SI 15\n1 a\nhello world\nTI 0\n'  # 1 line 3:
xml 'SI 15\nff a\nTI 0\n'  # 1 line 2:
xml 'SI 15\n1 a\nTI 0'  # 1 line 3:
xml 'SI 15\nc 2 a\nTI 0\n'  # 1 line 2:
xml 'SI 15\n1 a \nTI 0\n'  # 1 line 2:
xml 'SI 15\n1 \377\nTI 0\n'  # 1 line 2:
xml 'SI 15\n1 \001\nTI 0\n'  # 1 standard input: a value holds the character U+0001
xml 'SI 15\n1 a\001b\nTI 0\n' --raw | grep -q '"ab"'  # 0
{ deep 'SI 15' 257; deep 'TI 0' 257; } | tqxml convert --to xml  # 1 deeper than 256
packet ''  # 1 line 1,
packet '<a>\n<b></a>'  # 1 line 2, column
item '<_1 value="a&#10;2 b"/>'  # 1 "1"
item '<_3 key="1&#10;" hkey="2"/>'  # 1 "3"
item '<_c><value>a\nb</value></_c>'  # 1 "c"
item '<_c><value>a&#13;b</value></_c>'  # 1 "c"
packet '<item datatype="15&#10;1 a"/>'  # 1 "SI"
item '<_1>a</_1><_c size="1"><value>a</value></_c>'  # 1 "_1"
item '<_1 value="a"/><_c size="2"><value>a</value></_c>'  # 1 "_c"
item '<_1 value="a" size="1"/>'  # 1 "_1"
deep '<a>' 100000 | tqxml convert --to packet  # 1 nested deeper than 1000
deep '<item datatype="15"><list size="1">' 129 | tqxml convert --to packet  # 1 deeper than 256
{ deep '<item datatype="15"><list>' 500; deep '</list></item>' 500; } | tqxml convert --to packet --raw | grep -c S | grep -qx 256  # 0
item '<_1 value="a&#10;2 b"/>' --raw | tr '\n' , | grep -qx 'SI 15,1 a,2 b,TI 0,'  # 0
item '\n<_c><value> </value><value>a</value></_c>' | tr '\n\r' ,: | grep -q ',c 2  :a,'  # 0
packet "$(xml 'SI 15\nff a\n1 b \nTI 0\nTI 0\n' --raw)" | tr '\n' , | grep -qx 'SI 15,1 b,TI 0,' # 0

lists 15 'books --key 48000006:55 --key 48000001:55'  # 0
lists 240 jobs  # 0
lists 573 'jobs --include-publications'  # 0
lists 37 publications  # 0
tqxml list jobs --key fffff:8  # 0 no jobs found
tqxml list books | head -n 1 | grep -q '^Key .*Author'  # 0
tqxml show book $(tqxml list books --key 48000001:55 | sed -n '3s/ .*//p') --references | grep -q 48000001:55  # 0
test $(tqxml show job $JOB --references | wc -l) = 5  # 0

tqxml list jobs --database postgresql://me:secret@localhost/x  # 1 PGPASSWORD
tqxml list jobs --database postgresql://me:se/cret@localhost/x  # 1 postgresql://me:...@localhost/x: not of
tqxml list jobs --database postgres://me:secret@localhost/x  # 1 postgres://me:...@localhost/x: not a
tqxml list jobs --database postgresql://me@localhost/x?sslmode=require  # 1 not of the form
tqxml list jobs --database postgresql://me@localhost  # 1 not of the form
tqxml list jobs --database postgresql://me@127.0.0.1:1/x  # 1 refused
tqxml list jobs --database missing.db  # 1 missing.db: no such file
tqxml list jobs --database folder  # 1 folder: not a file
tqxml list jobs --database text.db  # 1 text.db: file is not a database
tqxml list jobs --database empty.db  # 1 empty.db: not a store
tqxml list jobs --database newer.db  # 1 newer.db: the store has version 4711
tqxml list jobs --database cut.db  # 1 cut.db: database disk image is malformed
tqxml list jobs --database end.db  # 1 end.db: database disk image is malformed
tqxml import-icc end.db $ICC/sRGB.icc  # 1 end.db: database disk image is malformed
tqxml list jobs --database locked.db >/dev/null  # 0
tqxml import-icc text.db $ICC/sRGB.icc  # 1 text.db: file is not a database
tqxml import-icc locked.db $ICC/sRGB.icc  # 1 locked.db: database is locked
as_stranger import-icc readonly.db $ICC/sRGB.icc  # 1 readonly.db: attempt to write a readonly
as_stranger list jobs --database readonly.db >/dev/null  # 0
on_full_disk import-icc store.db large.icc  # 1 store.db: d
on_full_disk init full.db  # 1 full.db: d
tqxml import-icc store.db $ICC/Gray-CIE_L.icc short.icc  # 1 short.icc: not a whole ICC profile
tqxml import-icc store.db $ICC/Gray-CIE_L.icc long.icc  # 1 long.icc: not a whole ICC profile
tqxml import-icc store.db $ICC/Gray-CIE_L.icc unsigned.icc  # 1 unsigned.icc: not a whole
tqxml init store.db  # 1 store.db: exists already
tqxml init missing/a.db  # 1 missing/a.db: 
stopped INT  # 1 interrupted
stopped TERM  # 1 interrupted
cp store.db "a é.db" && imported "a é.db" && rm "a é.db"  # 0
cp store.db b.db && readers b.db && rm b.db  # 0
tqxml init b.db --jobs 300 && tqxml init c.db --jobs 300 && cmp b.db c.db && rm b.db c.db  # 0
unset PGPASSWORD; tqxml list jobs --database $PG/store  # 1 password
unset PGPASSWORD; export PGSERVICE=here; tqxml list jobs --database $PG/store >/dev/null  # 0
imported $PG/store  # 0
readers $PG/store  # 0
tqxml init $PG/store  # 1 store: holds a store already

tqxml list jobs >/dev/full  # 1 standard output: No space left on device
tqxml list jobs >&-  # 1 standard output: Bad file descriptor
tqxml convert --to xml <&-  # 1 standard input: Bad file descriptor
tqxml list jobs --database missing.db 2>&-  # 1
{ tqxml list jobs --format xml || echo failed >&2; } | head -c 1 >/dev/null  # 0
tqxml init b.db <&- >&- 2>&- && tqxml list jobs --database b.db <&- >/dev/null; rm b.db  # 0
script -qec "'$0' init b.db --jobs 3000" log | grep -q 'creating .####.*100 %'; rm b.db log  # 0
)sh";

// A command on the store "k" that is killed at that many moments.
struct Victim
{
    const char *name;
    const char *prepare;
    const char *line;
    int times;
};
constexpr Victim VICTIMS[] = {
    { "init", "rm -f k.db", "init k.db", 50 },
    { "import-icc", "cp store.db k.db", "import-icc k.db $ICC/*.icc", 50 },
    { "init on PostgreSQL", "dropdb -f k; createdb k", "init $PG/k", 10 },
    { "import-icc on PostgreSQL", "dropdb -f k; createdb -T store k", "import-icc $PG/k $ICC/*.icc",
        10 },
};

struct Outcome
{
    int code;
    QByteArray out;
    QByteArray err;
};

}  // namespace

class tst_Command : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void lines_data();
    void lines();
    void outputs();
    void killed_data() { addRows(VICTIMS); }
    void killed();

private:
    QByteArray url(const char *file) const
    {
        return "sqlite:" + m_folder.filePath(str(file)).toUtf8();
    }
    Outcome run(const QString &line, const QByteArray &input = QByteArray()) const;

    QTemporaryDir m_folder;
    PostgresServer m_postgres;
};

Outcome tst_Command::run(const QString &line, const QByteArray &input) const
{
    QProcess shell;
    shell.setWorkingDirectory(m_folder.path());
    shell.start(str("sh"), { str("-c"), str(FUNCTIONS) + line, str(TQXML_COMMAND) });
    shell.write(input);
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    return { shell.exitCode(), shell.readAllStandardOutput(), shell.readAllStandardError() };
}

void tst_Command::initTestCase()
{
    qputenv("LC_ALL", "C");
    qputenv("ICC", "/usr/share/color/icc");
    qputenv("PGSERVICEFILE", "services");
    qunsetenv("QT_HASH_SEED");
    QCOMPARE(run(str(PREPARE)).err, QByteArray());
    sql(url("newer.db"), "UPDATE tq_schema SET version = 4711");
    QSqlDatabase lock = QSqlDatabase::addDatabase(str("QSQLITE"));
    lock.setDatabaseName(m_folder.filePath(str("locked.db")));
    QVERIFY(lock.open() && QSqlQuery(str("BEGIN EXCLUSIVE"), lock).isActive());
    const QByteArray job = "SELECT printf('%x:15', id) FROM tq_job WHERE book_id * profile_id > 0";
    qputenv("JOB", sql(url("store.db"), job).value(0));
    if (m_postgres.isInstalled()) {
        QVERIFY(m_postgres.start());
        qputenv("PG", m_postgres.url("store").chopped(6));
        QCOMPARE(run(str("tqxml init $PG/store")).err, QByteArray());
    }
}

void tst_Command::init()
{
    const QByteArray row = QTest::currentDataTag();
    if ((row.contains("$PG") || row.contains("PostgreSQL")) && !m_postgres.isInstalled()) {
        QTest::qSkip("PostgreSQL is not installed", __FILE__, __LINE__);
    }
}

void tst_Command::lines_data()
{
    QTest::addColumn<QString>("line");
    const QStringList lines = str(LINES).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QTest::newRow(line.toUtf8().constData()) << line;
    }
}

// Failures tell one line, misuse the usage, too. Nothing changes, and nothing is left behind.
void tst_Command::lines()
{
    QFETCH(QString, line);
    const QString expected = line.section(str("# "), -1);
    const QByteArray before = run(str("ls -A; md5sum *")).out;
    const Outcome outcome = run(line);
    QCOMPARE(run(str("ls -A; md5sum *")).out, before);
    QVERIFY2(outcome.err.contains(expected.mid(2).toUtf8()), outcome.err.constData());
    QVERIFY(expected.size() > 1 ? outcome.err.startsWith("tqxml: ") : outcome.err.isEmpty());
    QCOMPARE(QString::number(outcome.code), expected.left(1));
    QCOMPARE(int(outcome.err.count('\n')), expected.size() == 1 ? 0 : outcome.code == 2 ? 2 : 1);
    QCOMPARE(outcome.err.contains("\nusage: tqxml "), outcome.code == 2);
    QVERIFY(!outcome.err.contains("secret") && outcome.out.isEmpty());
}

// What is printed is the same in every run, and comes back the same from packet text.
void tst_Command::outputs()
{
    QByteArrayList commands { "show job $JOB", "list outputs --format xml",
        "list publications --format xml", "list books --format xml",
        "list jobs --include-publications --format xml" };
    commands += sql(url("store.db"), "SELECT printf('show owner %x:55', id) FROM tq_book_owner");
    commands += sql(url("store.db"), "SELECT printf('show profile %x:30', id) FROM tq_icc_profile");
    const auto itemsOf = [](const QByteArray &document) {
        return QString::fromUtf8(document).remove(QRegularExpression(
            str("(?m)^ *(</?(packetable|tqxml|header|body|src|dst)\\b[^>]*>\n)?")));
    };
    for (const QByteArray &command : commands) {
        const QString line = str("export QT_HASH_SEED=%1; tqxml ") + str(command);
        const QByteArray document = run(line.arg(str("random"))).out;
        QCOMPARE(run(line.arg(0) + str(" --database store.db")).out, document);
        const QByteArray packet = run(str("tqxml convert --to packet"), document).out;
        QVERIFY(packet.startsWith("SI ") && packet.endsWith("\nTI 0\n"));
        const QByteArray xml = run(str("tqxml convert --to xml"), packet).out;
        QCOMPARE(run(str("tqxml convert --to packet"), xml).out, packet);
        QVERIFY(command == commands.first() || itemsOf(document) == itemsOf(xml));
    }
}

// A command that is killed at any moment leaves the store as it was, or does all of its work.
void tst_Command::killed()
{
    const auto &row = currentRow<Victim>();
    const bool isFile = !QByteArray(row.name).contains("PostgreSQL");
    const QByteArray store = isFile ? url("k.db") : m_postgres.url("k");
    const auto state = [&] {
        const bool isThere = !isFile || QFile::exists(m_folder.filePath(str("k.db")));
        return isThere ? sql(store, "SELECT sum(size) FROM tq_icc_profile, tq_job").value(0)
                       : "none";
    };
    QElapsedTimer timer;
    run(str(row.prepare));
    const QByteArray before = state();
    timer.start();
    QCOMPARE(run(str("tqxml ") + str(row.line)).code, 0);
    const auto duration = double(timer.elapsed());
    const QByteArray after = state();
    QVERIFY(before != after);
    int undone = 0;
    for (int i = 1; i <= row.times; ++i) {
        const QString line = str("%1; timeout -s KILL %2 \"$0\" %3");
        run(line.arg(str(row.prepare)).arg(duration * i / row.times / 1000).arg(str(row.line)));
        QVERIFY(state() == before || state() == after);
        undone += state() == before;
    }
    QVERIFY(undone > 0);
    QCOMPARE(run(str("%1; tqxml %2").arg(str(row.prepare), str(row.line))).code, 0);
    QCOMPARE(QDir(m_folder.path()).entryList({ str("*k.db?*") }, QDir::AllEntries | QDir::Hidden),
        QStringList());
}

QTEST_GUILESS_MAIN(tst_Command)
#include "tst_command.moc"

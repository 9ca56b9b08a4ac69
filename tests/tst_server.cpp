#include "tqcommserver.h"
#include "tqitems.h"
#include "tqregistry.h"
#include "tqstorageclass.h"
#include "tqstore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr PACKETDATATYPES JOB = PACKETDATATYPE_JOB;
constexpr PACKETDATATYPES PROFILE = PACKETDATATYPE_ICCPROFILE;
constexpr PACKETDATATYPES SPECIMEN = PACKETDATATYPE_SPECIMEN;

using Item = std::unique_ptr<TQPacketable>;
using Node = std::unique_ptr<ArchiveNode>;

Item makeItem(PACKETDATATYPES type) { return Item(PacketableUtil::getPacketable(type)); }

QByteArray packet(const TQPacketable &item)
{
    unsigned length = 1;
    char *text = item.toPacket(length);
    const QByteArray copy(text, int(length));
    TQ_free(text);
    return copy;
}

// Fills from a buffer of just that size, so that the sanitizer sees every read beyond it.
bool fill(TQPacketable &item, const QByteArray &text)
{
    const auto size = size_t(text.size());
    const std::unique_ptr<char[]> exact(new char[size]);
    std::memcpy(exact.get(), text.constData(), size);
    return item.fromPacket(exact.get(), unsigned(size), false, true);
}

// A connection and what its listings hold.
struct Client
{
    explicit Client(const QByteArray &url) : server(url.constData()) {}
    ~Client()
    {
        for (TQLISTRECORD *list : lists) {
            TQPacketFreeList(&list, JOB);
        }
    }
    QList<TQLISTRECORD *> keep(TQLISTRECORD *list)
    {
        QList<TQLISTRECORD *> records;
        lists.append(list);
        for (; list; list = list->next) {
            records.append(list);
        }
        return records;
    }
    QList<TQLISTRECORD *> owners(PACKETDATATYPES type)
    {
        return keep(server.getDBList(command, message, type));
    }
    QList<TQLISTRECORD *> jobs(int output, TQQUEUE queue = TQQUEUE_ALL,
        SORTORDER order = SORTORDER_ASCENDING, SORTTYPE sort = SORTTYPE_NAME)
    {
        return keep(reinterpret_cast<TQLISTRECORD *>(
            server.getJobqueue(command, message, queue, sort, order, output)));
    }
    QList<TQLISTRECORD *> books(const TQKEY_ELEMENT &owner)
    {
        return keep(reinterpret_cast<TQLISTRECORD *>(
            server.getBooks(command, message, SORTTYPE_NAME, SORTORDER_ASCENDING, owner)));
    }
    Node archive(PACKETDATATYPES type, unsigned id)
    {
        return Node(server.getArchiveNode(command, message, type, { id, type }));
    }

    TQCommServer server;
    TQLPCOMMANDS command;
    ZQ_MESSAGE_ID message;
    QList<TQLISTRECORD *> lists;
};

TQKEY_ELEMENT keyOf(TQLISTRECORD *record)
{
    const auto owner = reinterpret_cast<TQOWNER *>(record);
    return { owner->key, owner->hkey };
}

const TQJOB *jobOf(TQLISTRECORD *record) { return reinterpret_cast<TQJOB *>(record); }

// Of a job or a book, which have it at the same place; by value, since it is misaligned.
const char *nameOf(TQLISTRECORD *record) { return reinterpret_cast<TQBOOK *>(record)->name; }

QByteArrayList names(const QList<TQLISTRECORD *> &records)
{
    QByteArrayList result;
    for (TQLISTRECORD *record : records) {
        result.append(nameOf(record));
    }
    return result;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QByteArray iccFile(const char *name)
{
    return contents(QStringLiteral("/usr/share/color/icc/") + QLatin1String(name));
}

QList<TQDB_REFERENCE *> references(TQPacketable &item)
{
    QList<TQDB_REFERENCE *> chain;
    TQDB_REFERENCE *head = nullptr;
    item.getReferences(0, &head, 0);
    for (; head; head = head->next) {
        chain.append(head);
    }
    return chain;
}

// Runs work in a process of its own that dies by a signal on the way.
template<typename Work>
bool killed(Work work)
{
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

// Well-formed items with random fields, lists and nested items.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    QByteArray item(int depth)
    {
        QByteArray text = "SI 63\n";
        for (unsigned i = below(12); i > 0; --i) {
            const unsigned kind = depth > 0 ? below(10) : 0;
            text += kind == 1 ? list(depth - 1) : kind == 2 ? item(depth - 1) : field();
        }
        return text + "TI 0\n";
    }

private:
    unsigned below(unsigned limit) { return unsigned(m_random()) % limit; }

    QByteArray list(int depth)
    {
        const unsigned count = below(4);
        QByteArray text = "SL " + QByteArray::number(count, 16) + '\n';
        for (unsigned i = 0; i < count; ++i) {
            text += i == 1 ? QByteArray("SI 6\nTI 0\n") : item(depth);
        }
        return text + "TL 0\n";
    }

    QByteArray number(unsigned width)
    {
        const qulonglong top = width == 8 ? ~0ULL : (1ULL << 8 * width) - 1;
        const qulonglong edges[] = { 0, 1, top, top / 2, 0 };
        const unsigned edge = below(5);
        return edge == 4 ? '-' + QByteArray::number(top / 2 + 1) : QByteArray::number(edges[edge]);
    }

    QByteArray array(char separator, const std::function<QByteArray()> &entry)
    {
        const unsigned count = below(20);
        QByteArray text = QByteArray::number(count, 16) + ' ';
        for (unsigned i = 0; i < count; ++i) {
            text += (i > 0 ? QByteArray(1, separator) : QByteArray()) + entry();
        }
        return text;
    }

    // By the shape of each element type code.
    QByteArray value(unsigned code, unsigned width)
    {
        const auto real = [this] { return QByteArray::number(double(m_random()) / 97, 'g', 17); };
        const auto text = [this] { return QByteArray("é \"&%1 <x>\t😀 ").left(2 + int(below(18))); };
        if (code == 14) {
            return QByteArray::number(below(99), 16) + ' ' +
                QByteArray::number(below(99), 16).toUpper();
        } else if (code == 15 || code == 27) {
            return array(' ', real);
        } else if ((code >= 16 && code <= 19) || code >= 30) {
            return array(' ', [&] { return number(width); });
        } else if (code == 22) {
            return array('\r', text);
        } else if (code == 23) {
            const QByteArray data(int(below(9)), char(below(256)));
            return QByteArray::number(data.size(), 16) + ' ' + data.toBase64();
        }
        const bool isInteger =
            (code >= 5 && code <= 7) || code == 13 || code == 20 || code == 21 || code == 29;
        return isInteger ? number(width) : code == 8 || code == 11 ? real() : text();
    }

    QByteArray field()
    {
        unsigned code = 10;
        while (code == 10 || code == 26) {
            code = 1 + below(31);
        }
        const unsigned width = 1U << below(4);
        return QByteArray::number(256 * code + width, 16) + ' ' + value(code, width) + '\n';
    }

    std::mt19937 m_random;
};

}  // namespace

class tst_Server : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void grammar_data();
    void grammar();
    void depth();
    void randomItems();
    void registry();
    void lists();
    void records();
    void sampleContent();
    void listings();
    void everySampleItem();
    void archive();
    void archiveNodes();
    void profiles();
    void refusedStores_data();
    void refusedStores();
    void failedCommand();
    void creation();
    void importing();
    void damagedProfiles_data();
    void damagedProfiles();
    void outOfSpace();

private:
    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    QByteArray url(const char *name) const { return "sqlite:" + path(name).toUtf8(); }
    QByteArray fresh(const char *name);
    QByteArrayList sql(const char *name, const QByteArray &statement) const;
    static std::vector<std::string> profileFiles();

    QTemporaryDir m_folder;
};

QByteArray tst_Server::fresh(const char *name)
{
    std::string error;
    QFile::remove(path(name));
    return TQCreateSampleStore(url(name).constData(), {}, error) ? url(name) : QByteArray();
}

// First column of the rows, asked of the store's file itself.
QByteArrayList tst_Server::sql(const char *name, const QByteArray &statement) const
{
    QByteArrayList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path(name));
        db.open();
        QSqlQuery query(db);
        query.exec(QString::fromUtf8(statement));
        while (query.next()) {
            rows.append(query.value(0).toString().toUtf8());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return rows;
}

std::vector<std::string> tst_Server::profileFiles()
{
    return { "/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/CineLogCurve.icc" };
}

void tst_Server::initTestCase()
{
    // No test may make Qt warn: what goes wrong is told through the interface.
    qputenv("QT_FATAL_WARNINGS", "1");
    QVERIFY(!fresh("sample.db").isEmpty());
}

void tst_Server::grammar_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    const auto row = [](const char *name, const char *body, bool accepted) {
        QTest::newRow(name) << QByteArray(body) << accepted;
    };
    row("no fields", "SI 63\nTI 0\n", true);
    row("text", "SI 63\n101 two  words \nTI 0\n", true);
    row("tag as written", "SI 063\n0E04 1F 0\nTI 0\n", true);
    row("empty list", "SI 63\nSL 0\nTL 0\nTI 0\n", true);
    row("empty arrays", "SI 63\n1004 0 \n1601 0 \nTI 0\n", true);
    row("empty string in array", "SI 63\n1601 3 a\r\rb\nTI 0\n", true);
    row("unconverted item", "SI 63\nSL 1\nSI 6\nTI 0\nTL 0\nTI 0\n", true);
    row("second block", "SI 63\nTI 0\nSL 1\nSI 15\n1 x\nTI 0\nTL 0\n", true);
    row("nothing", "", false);
    row("list alone", "SL 0\nTL 0\n", false);
    row("no final line feed", "SI 63\nTI 0", false);
    row("empty line", "SI 63\n\nTI 0\n", false);
    row("line without blank", "SI 63\n101\nTI 0\n", false);
    row("other type", "SI 15\nTI 0\n", false);
    row("type not hexadecimal", "SI 0x63\nTI 0\n", false);
    row("unknown tag", "SI 63\nffff x\nTI 0\n", false);
    row("tag not hexadecimal", "SI 63\nzz x\nTI 0\n", false);
    row("field outside", "101 x\nSI 63\nTI 0\n", false);
    row("field in list", "SI 63\nSL 0\n101 x\nTL 0\nTI 0\n", false);
    row("code without text form", "SI 63\na01 x\nTI 0\n", false);
    row("item left open", "SI 63\n", false);
    row("closed twice", "SI 63\nTI 0\nTI 0\n", false);
    row("wrong bracket", "SI 63\nTL 0\n", false);
    row("bracket's value", "SI 63\nTI 1\n", false);
    row("list in list", "SI 63\nSL 0\nSL 0\nTL 0\nTL 0\nTI 0\n", false);
    row("too few in list", "SI 63\nSL 2\nSI 6\nTI 0\nTL 0\nTI 0\n", false);
    row("too many in list", "SI 63\nSL 0\nSI 6\nTI 0\nTL 0\nTI 0\n", false);
    row("field in unconverted", "SI 63\nSI 6\n101 x\nTI 0\nTI 0\n", false);
    row("item in unconverted", "SI 63\nSI 6\nSI 6\nTI 0\nTI 0\nTI 0\n", false);
    row("unknown nested type", "SI 63\nSI ff63\nTI 0\nTI 0\n", false);
    row("empty value", "SI 63\n101 \nTI 0\n", false);
    row("byte too large", "SI 63\n701 256\nTI 0\n", false);
    row("byte too small", "SI 63\n701 -129\nTI 0\n", false);
    row("not an integer", "SI 63\n1d04 12a\nTI 0\n", false);
    row("integer beyond 64 bits", "SI 63\n508 18446744073709551616\nTI 0\n", false);
    row("not a number", "SI 63\n808 1,5\nTI 0\n", false);
    row("number without end", "SI 63\n808 inf\nTI 0\n", false);
    row("one key word", "SI 63\ne04 1\nTI 0\n", false);
    row("three key words", "SI 63\ne04 1 2 3\nTI 0\n", false);
    row("empty key words", "SI 63\ne04  \nTI 0\n", false);
    row("key word beyond 32 bits", "SI 63\ne04 1 100000000\nTI 0\n", false);
    row("numbers short", "SI 63\n1004 3 1 2\nTI 0\n", false);
    row("numbers over", "SI 63\n1004 1 1 2\nTI 0\n", false);
    row("numbers end in blank", "SI 63\n1004 2 1 2 \nTI 0\n", false);
    row("number too wide", "SI 63\n1001 2 1 256\nTI 0\n", false);
    row("count without blank", "SI 63\n1004 0\nTI 0\n", false);
    row("count in capitals", "SI 63\n1001 A 1 2 3 4 5 6 7 8 9 0\nTI 0\n", false);
    row("strings short", "SI 63\n1601 3 a\rb\nTI 0\n", false);
    row("strings over", "SI 63\n1601 1 a\rb\nTI 0\n", false);
    row("binary", "SI 63\n1701 4 AAECAw==\nTI 0\n", true);
    row("binary size", "SI 63\n1701 5 AAECAw==\nTI 0\n", false);
    row("binary cut", "SI 63\n1701 4 AAECAw=\nTI 0\n", false);
    row("binary alphabet", "SI 63\n1701 4 AAE*Aw==\nTI 0\n", false);
    row("binary spare bits", "SI 63\n1701 4 AAECAx==\nTI 0\n", false);
}

void tst_Server::grammar()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    const Item item = makeItem(SPECIMEN);
    const QByteArray before = "SI 63\n101 before\nTI 0\n";
    QVERIFY(fill(*item, before));
    QCOMPARE(fill(*item, body), accepted);
    QCOMPARE(packet(*item), accepted ? body : before);
}

void tst_Server::depth()
{
    const Item item = makeItem(SPECIMEN);
    const auto nested = [](int levels) {
        return QByteArray("SI 63\n").repeated(levels) + QByteArray("TI 0\n").repeated(levels);
    };
    QVERIFY(fill(*item, nested(256)));
    QVERIFY(!fill(*item, nested(257)));
    QVERIFY(!fill(*item, nested(500000)));
    const QByteArray large = "SI 63\n101 " + QByteArray(3000000, 'x') + '\n' +
        QByteArray("104 line\n").repeated(300000) + "TI 0\n";
    QVERIFY(fill(*item, large));
    QCOMPARE(packet(*item), large);
}

void tst_Server::randomItems()
{
    Generator generator(20240301);
    const Item item = makeItem(SPECIMEN);
    for (int i = 0; i < 300; ++i) {
        const QByteArray text = generator.item(3);
        QVERIFY2(fill(*item, text), text.constData());
        const TQPacketable copy(*item);
        QCOMPARE(packet(copy), text);
        for (int cut = 0; cut < std::min(400, int(text.size())); ++cut) {
            QVERIFY(!fill(*item, text.left(cut)));
        }
    }
}

void tst_Server::registry()
{
    constexpr auto TYPE = static_cast<PACKETDATATYPES>(0x4711);
    const TQSTORAGEFIELD fields[] = {
        { 9, 0x20, 1, nullptr, "Größe", PACKETDATATYPE_OUTPUT },
        { 14, 0x1, 4, nullptr, nullptr, PACKETDATATYPE_BOOK },
    };
    const TQSTORAGEFIELD twice[] = { fields[0], fields[0] };
    QVERIFY(!makeItem(TYPE) && !TQGetSystemStorageClassConv(TYPE));
    QVERIFY(!TQRegisterStorageClass(TYPE, twice, 2));
    QVERIFY(TQRegisterStorageClass(TYPE, fields, 2));
    QVERIFY(!TQRegisterStorageClass(TYPE, fields, 2));
    const CONVERTSTRUCTELEMENTINFO *table = TQGetSystemStorageClassConv(TYPE);
    QCOMPARE(table[0].tag, 0x20U);
    QCOMPARE(table[1].width, 4U);
    QCOMPARE(table[2].type, 0U);
    QCOMPARE(TQFieldHeading(TYPE, 0x20), "Größe");
    QVERIFY(!TQFieldHeading(TYPE, 0x1) && !TQFieldHeading(TYPE, 0x2));
    const Item item = makeItem(TYPE);
    QVERIFY(fill(*item, "SI 4711\n1 0 56\n20 by name\n1 a 56\nSI 15\n3 1 56\nTI 0\nTI 0\n"));
    const QList<TQDB_REFERENCE *> chain = references(*item);
    QCOMPARE(chain.size(), 2);  // neither the null key nor what lies in a nested item
    QCOMPARE(chain.at(0)->name, "by name");
    QVERIFY(!TQKEY_CC::isValid(chain.at(0)->key));
    QCOMPARE(chain.at(1)->key.key, 10U);
    QCOMPARE(chain.at(1)->datatype, PACKETDATATYPE_BOOK);
    QVERIFY(TQUnregisterStorageClass(TYPE) && !TQUnregisterStorageClass(JOB));
    QVERIFY(!makeItem(TYPE));
    QVERIFY(makeItem(PACKETDATATYPE_UNCONVERTED) &&
        !TQGetSystemStorageClassConv(PACKETDATATYPE_UNCONVERTED));
    QSet<QPair<unsigned, unsigned>> kinds;
    for (table = TQGetSystemStorageClassConv(SPECIMEN); table->type != 0; ++table) {
        kinds.insert({ table->type, table->width });
    }
    QCOMPARE(kinds.size(), 31 * 4);
}

void tst_Server::lists()
{
    Client client("sqlite::memory:");
    TQLISTRECORD *head =
        client.server.getDBList(client.command, client.message, PACKETDATATYPE_OUTPUTLIST);
    TQLISTRECORD *second = head->next;
    TQLISTRECORD *third = second->next;
    RemoveItemFromList(&head, second);
    QVERIFY(head->next == third && !second->next);
    RemoveItemFromList(&head, second);  // not in the list any more
    QVERIFY(head->next == third);
    AddListList(&head, second);
    AddListList(&head, nullptr);
    TQLISTRECORD *first = head;
    RemoveItemFromList(&head, first);
    QVERIFY(head == third && !first->next);
    TQPacketFreeItem(first, PACKETDATATYPE_OUTPUT);
    TQLISTRECORD *other = nullptr;
    AddListList(&other, head);
    QVERIFY(other == third);
    TQPacketFreeList(&other, PACKETDATATYPE_OUTPUT);
    QVERIFY(!other);
    RemoveItemFromList(nullptr, nullptr);
    AddListList(nullptr, nullptr);
    TQPacketFreeList(nullptr, JOB);
    TQPacketFreeItem(nullptr, JOB);
}

void tst_Server::records()
{
    Client client("sqlite::memory:");
    const auto take = [&](PACKETDATATYPES type) {
        TQLISTRECORD *list = client.server.getDBList(client.command, client.message, type);
        TQLISTRECORD *rest = list->next;
        list->next = nullptr;
        TQPacketFreeList(&rest, type);
        return reinterpret_cast<unsigned char *>(list);
    };
    const Item output = makeItem(PACKETDATATYPE_OUTPUT);
    output->setName("stale");
    output->loadRecord(take(PACKETDATATYPE_OUTPUTLIST));
    QVERIFY(!output->name);
    QCOMPARE(output->subrecord->name, "Digital Press Colour");
    QVERIFY(packet(*output).startsWith("SI 8\n1 Digital Press Colour\n"));
    QCOMPARE(output->dbkey.hkey, unsigned(PACKETDATATYPE_OUTPUT));

    const Item owner = makeItem(PACKETDATATYPE_BOOKOWNER);
    unsigned char *record = take(PACKETDATATYPE_BOOKOWNER);
    owner->loadRecord(record);
    QCOMPARE(owner->name, "Casa Editora El Olivar");
    const TQPacketable copy(*owner);
    owner->setName("mine");
    owner->setData(record);  // the same again
    QCOMPARE(packet(*owner), packet(copy));
    owner->setData(take(PACKETDATATYPE_OUTPUTLIST));  // an output is no owner of books
    QCOMPARE(packet(*owner), QByteArray("SI 55\nTI 0\n"));
    QCOMPARE(owner->name, "mine");
    owner->loadRecord(nullptr);
    QVERIFY(!owner->name && !TQKEY_CC::isValid(owner->dbkey));
    QVERIFY(packet(copy).contains("2 Sevilla\n"));  // outlives the record

    TQJOB foreign = {};
    foreign.list.next = nullptr;
    QCOMPARE(TQJOB_CC::pageNumber(&foreign), 0);
    QCOMPARE(TQJOB_CC::pageNumber(nullptr), 0);
    TQJOB_CC::trimLists(&foreign);
    TQPacketFreeItem(&foreign.list, JOB);
}

void tst_Server::sampleContent()
{
    const auto count = [&](const QByteArray &rows) {
        return sql("sample.db", "SELECT count(*) FROM " + rows).value(0).toInt();
    };
    QVERIFY(count("tq_output") >= 4);
    QCOMPARE(count("tq_book"), 60);
    QVERIFY(count("(SELECT DISTINCT owner_id FROM tq_book)") >= 4);
    QVERIFY(count("tq_publication") >= 36);
    QVERIFY(count("tq_job") >= 500);
    QVERIFY(count("tq_job WHERE publication_id IS NULL") >= 120);
    QVERIFY(count("tq_icc_profile WHERE data IS NOT NULL") >= 6);
    QByteArrayList ids;
    for (const char *table :
        { "output", "book_owner", "book", "icc_profile", "publication", "job" }) {
        ids += sql("sample.db", QByteArray("SELECT id FROM tq_") + table);
    }
    QCOMPARE(QSet<QByteArray>(ids.begin(), ids.end()).size(), ids.size());
}

void tst_Server::listings()
{
    Client client(url("sample.db"));
    QVERIFY2(!*client.server.errorText(), client.server.errorText());
    QMap<unsigned, QList<int>> pages;  // of each publication, in the listing's order
    for (TQLISTRECORD *record : client.owners(PACKETDATATYPE_OUTPUTLIST)) {
        const int id = client.server.getidfromtqkey(keyOf(record));
        const auto asked = [&](const char *rest) {
            return sql("sample.db",
                "SELECT name FROM tq_job WHERE output_id = " + QByteArray::number(id) + rest);
        };
        const QList<TQLISTRECORD *> jobs = client.jobs(id);
        QVERIFY(!jobs.isEmpty());
        QCOMPARE(names(jobs), asked(" ORDER BY name, id"));
        QCOMPARE(names(client.jobs(id, TQQUEUE(1))), asked(" AND state = 1 ORDER BY name, id"));
        QCOMPARE(names(client.jobs(id, TQQUEUE_ALL, SORTORDER_DESCENDING)),
            asked(" ORDER BY name DESC, id DESC"));
        QCOMPARE(names(client.jobs(id, TQQUEUE_ALL, SORTORDER_ASCENDING, SORTTYPE(0))),
            asked(" ORDER BY id"));
        for (TQLISTRECORD *each : jobs) {
            const TQJOB *job = jobOf(each);
            const QByteArray name(nameOf(each));
            const char *publication = job->publicationName;
            const int page = TQJOB_CC::pageNumber(job);
            QVERIFY(name.endsWith(" p. " + QByteArray::number(page)));
            if (publication) {
                QVERIFY(name.startsWith(publication));
                pages[job->publicationId].append(page);
            }
        }
    }
    QVERIFY(std::any_of(pages.begin(), pages.end(), [](const QList<int> &each) {
        return *std::min_element(each.begin(), each.end()) < each.first();
    }));
    for (TQLISTRECORD *record : client.owners(PACKETDATATYPE_BOOKOWNER)) {
        const QByteArrayList titles = names(client.books(keyOf(record)));
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles,
            sql("sample.db",
                "SELECT name FROM tq_book WHERE owner_id = " +
                    QByteArray::number(keyOf(record).key) + " ORDER BY name"));
    }
    const unsigned last = client.message.id;
    QVERIFY(client.owners(JOB).isEmpty() && !client.server.iserror(client.command));
    QVERIFY(client.jobs(0).isEmpty() && !client.server.iserror(client.command));
    QVERIFY(client.message.id > last);
    QCOMPARE(client.server.getidfromtqkey({ 7, 4711 }), 0);
    QCOMPARE(client.server.getidfromtqkey({ 0x80000000, JOB }), 0);
}

void tst_Server::everySampleItem()
{
    constexpr std::pair<PACKETDATATYPES, const char *> TABLES[] = { { JOB, "job" },
        { PROFILE, "icc_profile" }, { PACKETDATATYPE_BOOK, "book" },
        { PACKETDATATYPE_BOOKOWNER, "book_owner" }, { PACKETDATATYPE_OUTPUT, "output" } };
    Client client("sqlite::memory:");
    for (const auto &table : TABLES) {
        for (const QByteArray &id :
            sql("sample.db", QByteArray("SELECT id FROM tq_") + table.second)) {
            const Node node = client.archive(table.first, id.toUInt());
            QVERIFY(node && node->packetable->name);
            const QByteArray text = packet(*node->packetable);
            const Item item = makeItem(table.first);
            QVERIFY2(fill(*item, text) && text.count('\n') > 5, text.constData());
            QCOMPARE(packet(*item), text);
        }
    }
}

void tst_Server::archive()
{
    Client client(url("sample.db"));
    const QByteArrayList ids = sql("sample.db",
        "SELECT id || ' ' || book_id || ' ' || profile_id "
        "FROM tq_job WHERE name = 'Middlemarch p. 12'")
                                   .value(0)
                                   .split(' ');
    const Node job = client.archive(JOB, ids.value(0).toUInt());
    QVERIFY(job);
    const QList<TQDB_REFERENCE *> chain = references(*job->packetable);
    QCOMPARE(chain.size(), 3);
    const ArchiveNode *output = job->findNode(chain.at(0));
    const ArchiveNode *book = job->findNode(chain.at(1));
    const ArchiveNode *profile = job->findNode(chain.at(2));
    QVERIFY(output && book && profile);
    QVERIFY(!TQKEY_CC::isValid(output->packetable->dbkey));
    QCOMPARE(output->packetable->name, "Digital Press Colour");
    QCOMPARE(book->packetable->name, "Middlemarch");
    QCOMPARE(book->packetable->dbkey.key, ids.at(1).toUInt());
    QCOMPARE(profile->packetable->dbkey.key, ids.at(2).toUInt());
    QVERIFY(!packet(*profile->packetable).contains("\n7 "));  // bytes come when they are loaded
    const ArchiveNode *owner = book->findNode(references(*book->packetable).value(0));
    QCOMPARE(owner->packetable->name, "Lantern Row Press");
    QVERIFY(!client.archive(JOB, 999999) && !client.server.iserror(client.command));
    QVERIFY(
        !client.archive(SPECIMEN, 1) && !client.archive(PACKETDATATYPE_BOOK, ids.at(0).toUInt()));
}

void tst_Server::archiveNodes()
{
    const auto makeNode = [](PACKETDATATYPES type, const TQKEY_ELEMENT &key) {
        const auto node = new ArchiveNode(new TQPacketable(type));
        node->packetable->setName("same");
        node->packetable->dbkey = key;
        return node;
    };
    ArchiveNode root;
    root.add(makeNode(PROFILE, TQKEY_CC::getNullKey()));
    root.add(makeNode(JOB, TQKEY_CC::getNullKey()));
    root.add(makeNode(PROFILE, { 7, 48 }));
    root.add(nullptr);
    ArchiveNode *deepest = &root;
    for (int i = 0; i < 200000; ++i) {
        const auto child = new ArchiveNode;
        deepest->add(child);
        deepest = child;
    }
    TQDB_REFERENCE reference = { nullptr, JOB, TQKEY_CC::getNullKey(), "same" };
    QCOMPARE(root.findNode(&reference)->packetable->datatype, JOB);
    reference = { nullptr, PACKETDATATYPE_NONE, { 7, 48 }, "other" };
    QCOMPARE(root.findNode(&reference)->packetable->dbkey.key, 7U);
    reference.datatype = JOB;
    QVERIFY(!root.findNode(&reference));
    reference = { nullptr, PACKETDATATYPE_NONE, TQKEY_CC::getNullKey(), nullptr };
    QVERIFY(!root.findNode(&reference) && !root.findNode(nullptr));
}

void tst_Server::profiles()
{
    Client client(url("sample.db"));
    Client other("sqlite::memory:");
    std::string host = client.server.getConnectedHostname();
    const auto port = static_cast<unsigned short>(client.server.getConnectedPortnum());
    QVERIFY(port > 0 && other.server.getConnectedPortnum() != port);
    ICCPROFILEDATA_CC profile;
    profile.dbkey = {
        sql("sample.db", "SELECT id FROM tq_icc_profile WHERE name = 'sRGB'").value(0).toUInt(),
        PROFILE
    };
    profile.load(host, 65535);
    QCOMPARE(packet(profile), QByteArray("SI 30\nTI 0\n"));
    const QByteArray nested = "6 9\nSL 1\nSI 30\n7 1 AQ==\nTI 0\nTL 0\nTI 0\n";
    QVERIFY(fill(profile, "SI 30\n1 sRGB\n7 1 AA==\n" + nested));
    profile.load(host, port);
    const QByteArray bytes = iccFile("sRGB.icc");
    QCOMPARE(packet(profile),
        "SI 30\n1 sRGB\n7 " + QByteArray::number(bytes.size(), 16) + ' ' + bytes.toBase64() + '\n' +
            nested);
}

void tst_Server::refusedStores_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QByteArray>("reason");
    const auto row = [](const char *name, const QByteArray &store, const char *reason) {
        QTest::newRow(name) << store << QByteArray(reason);
    };
    row("no URL", "", "not a database URL");
    row("unknown scheme", "mysql:x", "not a database URL");
    row("missing file", url("missing.db"), "no such file");
    row("folder", "sqlite:" + m_folder.path().toUtf8(), "not a file");
    row("no database", url("text.db"), "not a database");
    row("other database", url("other.db"), "not a store");
    row("newer store", url("newer.db"), "version 2");
    row("password", "postgresql://me:secret@localhost/x", "PGPASSWORD");
    row("no database name", "postgresql://me@localhost", "not of the form");
    row("nobody listens", "postgresql://me@127.0.0.1:1/x", "refused");
    QFile text(path("text.db"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write(QByteArray(2000, 't')) == 2000);
    sql("other.db", "CREATE TABLE x (y)");
    fresh("newer.db");
    sql("newer.db", "UPDATE tq_schema SET version = 2");
}

void tst_Server::refusedStores()
{
    QFETCH(QByteArray, store);
    QFETCH(QByteArray, reason);
    const auto all = [&] {
        return contents(path("text.db")) + contents(path("other.db")) + contents(path("newer.db"));
    };
    const QByteArray before = all();
    Client client(store);
    const QByteArray error = client.server.errorText();
    QVERIFY2(error.contains(reason) && !error.contains('\n') && !error.contains("secret"),
        error.constData());
    QVERIFY(!client.server.getConnectedHostname() && client.server.getConnectedPortnum() == 0);
    QVERIFY(client.owners(PACKETDATATYPE_OUTPUTLIST).isEmpty() &&
        client.server.iserror(client.command));
    QVERIFY(!client.archive(JOB, 300) && client.server.iserror(client.command));
    std::string importError;
    QVERIFY(!TQImportProfiles(store.constData(), profileFiles(), {}, importError));
    QVERIFY2(QByteArray::fromStdString(importError).contains(reason), importError.c_str());
    QVERIFY(!QFile::exists(path("missing.db")) && all() == before);
}

void tst_Server::failedCommand()
{
    Client client(fresh("failing.db"));
    QVERIFY(!client.jobs(1).isEmpty());
    sql("failing.db", "ALTER TABLE tq_job RENAME TO gone");
    for (int i = 0; i < 2; ++i) {
        QVERIFY(client.jobs(1).isEmpty() && client.server.iserror(client.command));
        QVERIFY(QByteArray(client.server.errorText()).contains("no such table"));
    }
    sql("failing.db", "ALTER TABLE gone RENAME TO tq_job");
    QVERIFY(!client.jobs(1).isEmpty() && !client.server.iserror(client.command));
    QVERIFY(!*client.server.errorText());
}

void tst_Server::creation()
{
    std::string error;
    const QByteArray before = contents(path("sample.db"));
    QVERIFY(!TQCreateSampleStore(url("sample.db").constData(), {}, error));
    QVERIFY(QByteArray::fromStdString(error).endsWith("exists already"));
    QCOMPARE(contents(path("sample.db")), before);
    for (const QByteArray &bad :
        { url("no/x.db"), url("sample.db/x.db"), QByteArray("sqlite::memory:") }) {
        QVERIFY(!TQCreateSampleStore(bad.constData(), {}, error) && !error.empty());
    }
    const auto files = QDir(m_folder.path()).entryList(QDir::Files).size();
    const QByteArray big = url("big.db");
    QVERIFY(killed([&] {
        const auto half = [](size_t done, size_t total) {
            return done > total / 2 ? raise(SIGKILL) : 0;
        };
        TQCreateGeneratedStore(big.constData(), 3000, half, error);
    }));
    QVERIFY(!QFile::exists(path("big.db")));
    QList<size_t> steps;
    const auto progress = [&](size_t done, size_t total) { steps << done << total; };
    QVERIFY2(TQCreateGeneratedStore(big.constData(), 3000, progress, error), error.c_str());
    QVERIFY(steps.size() > 8 && steps.at(0) < 1000 && steps.last() > 3000);
    QCOMPARE(steps.at(steps.size() - 2), steps.last());
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), files + 1);  // no orphan
    QVERIFY(TQCreateGeneratedStore(url("twin.db").constData(), 3000, {}, error));
    const QByteArray all = "SELECT id || name || output_id || page FROM tq_job ORDER BY id";
    QCOMPARE(sql("big.db", all).size(), 3000);
    QCOMPARE(sql("big.db", all), sql("twin.db", all));
    QVERIFY(!Client(big).jobs(1).isEmpty());
}

void tst_Server::importing()
{
    const QByteArray store = fresh("import.db");
    const QByteArray all = "SELECT id || name || size || hex(data) FROM tq_icc_profile ORDER BY id";
    sql("import.db", "UPDATE tq_icc_profile SET data = x'00', size = 1 WHERE name = 'sRGB'");
    const QByteArrayList before = sql("import.db", all);
    std::string error;
    QVERIFY(killed([&] {
        TQImportProfiles(
            store.constData(), profileFiles(), [](size_t, size_t) { raise(SIGKILL); }, error);
    }));
    QVERIFY(!*Client(store).server.errorText());
    QCOMPARE(sql("import.db", all), before);
    QVERIFY2(TQImportProfiles(store.constData(), profileFiles(), {}, error), error.c_str());
    const QByteArrayList after = sql("import.db", all);
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.at(0).endsWith(iccFile("sRGB.icc").toHex().toUpper()));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(path("import.db"));
        QVERIFY(db.open());
        const QSqlQuery lock(QStringLiteral("BEGIN EXCLUSIVE"), db);
        QVERIFY(!TQImportProfiles(store.constData(), profileFiles(), {}, error));
        QVERIFY2(QByteArray::fromStdString(error).contains("locked"), error.c_str());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    QCOMPARE(sql("import.db", all), after);
}

void tst_Server::damagedProfiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = iccFile("Gray.icc");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("less than a header") << whole.left(127);
    QTest::newRow("truncated") << whole.chopped(1);
    QTest::newRow("longer than it says") << whole + 'x';
    QTest::newRow("no signature") << QByteArray(whole).replace("acsp", "pcsa");
}

void tst_Server::damagedProfiles()
{
    QFETCH(QByteArray, bytes);
    QFile bad(path("bad.icc"));
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(bytes) == bytes.size());
    bad.close();
    const QByteArray before = contents(path("sample.db"));
    std::vector<std::string> files = profileFiles();
    files.push_back(path("bad.icc").toStdString());
    std::string error;
    QVERIFY(!TQImportProfiles(url("sample.db").constData(), files, {}, error));
    QVERIFY2(QByteArray::fromStdString(error).contains("bad.icc: not a whole ICC profile"),
        error.c_str());
    QCOMPARE(contents(path("sample.db")), before);
}

void tst_Server::outOfSpace()
{
    const QByteArray store = fresh("full.db");
    sql("full.db", "UPDATE tq_icc_profile SET data = x'00', size = 1");
    const QByteArray all = "SELECT id || name || size || hex(data) FROM tq_icc_profile";
    const QByteArrayList before = sql("full.db", all);
    // Files of this process grow no larger from here on; as on a full disk, a write fails.
    rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 300000, old.rlim_max };
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string createError;
    std::string importError;
    const bool created = TQCreateSampleStore(url("fresh.db").constData(), {}, createError);
    const bool imported =
        TQImportProfiles(store.constData(), { "/usr/share/color/icc/ITULab.icc" }, {}, importError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    QVERIFY(!created && !createError.empty());
    QVERIFY(!imported && !importError.empty());
    QCOMPARE(QDir(m_folder.path()).entryList({ QStringLiteral("fresh*") }), QStringList());
    QCOMPARE(sql("full.db", all), before);
}

QTEST_GUILESS_MAIN(tst_Server)
#include "tst_server.moc"

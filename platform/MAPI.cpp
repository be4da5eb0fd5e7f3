#include "platform/MAPI.h"

#include "platform/Clock.h"
#include "platform/Mail_Compose.h"
#include "platform/Mail_Parse.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QPromise>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

bool Seen(const QString& file_name)
{
    const qsizetype info = file_name.indexOf(":2,");
    return info >= 0 && file_name.mid(info + 3).contains('S');
}

qint64 next_session_id = 0;

// One file of a store folder as the last listing found it.
struct Listed_File {
    QString name;
    QString unique;
    qint64 delivered = 0;   // seconds since the epoch
    bool seen = false;
};

// The last listing of one store folder. A folder's change time moves with
// every message that arrives, leaves or is renamed (moved, flagged), so an
// unchanged folder is not listed again.
struct Folder_Listing {
    quint64 generation = 0;   // counts the listings made
    bool trusted = false;
    timespec changed{};
    dev_t device = 0;
    ino_t inode = 0;
    QList<Listed_File> files;
};

QMutex listings_mutex;
QHash<QString, Folder_Listing> listings;

// A change within the file system's time resolution of the listing could
// leave the change time as it was: such a listing is not trusted later.
constexpr qint64 Listing_Margin_Ns = 2'000'000'000;

qint64 Ns(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool Unchanged(const Folder_Listing& listing, const struct stat& info)
{
    return listing.trusted && Ns(listing.changed) == Ns(info.st_mtim) && listing.device == info.st_dev
        && listing.inode == info.st_ino;
}

// The folder's last listing still holds: it need not be read again.
bool Listing_Holds(const QString& folder)
{
    struct stat info {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    const QMutexLocker lock(&listings_mutex);
    const auto found = listings.constFind(folder);
    return found != listings.constEnd() && Unchanged(found.value(), info);
}

QList<Listed_File> List_Folder(const QString& folder, const QString& store, quint64* generation)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || access(path.constData(), R_OK | X_OK) != 0)
        throw MAPI_Error("The mail store at " + store + " cannot be read.");
    const QMutexLocker lock(&listings_mutex);
    Folder_Listing& listing = listings[folder];
    if (Unchanged(listing, info)) {
        *generation = listing.generation;
        return listing.files;
    }

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = opendir(path.constData());
    if (!dir)
        throw MAPI_Error("The mail store at " + store + " cannot be read.");
    // A message keeps its delivery time when its name changes; only new names are looked at.
    QHash<QString, qint64> known;
    known.reserve(listing.files.size());
    for (const Listed_File& file : listing.files)
        known.insert(file.name, file.delivered);
    QList<Listed_File> files;
    files.reserve(listing.files.size() + 16);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const auto found = known.constFind(name);
        qint64 delivered = 0;
        if (found != known.constEnd() && entry->d_type == DT_REG) {
            delivered = found.value();
        } else {
            struct stat file {};
            if (fstatat(dirfd(dir), entry->d_name, &file, 0) != 0 || !S_ISREG(file.st_mode))
                continue;
            delivered = file.st_mtim.tv_sec;
        }
        files << Listed_File{name, Maildir_Unique_Name(name), delivered, Seen(name)};
    }
    closedir(dir);
    listing.files = files;
    listing.changed = info.st_mtim;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.trusted = Ns(now) - Ns(info.st_mtim) >= Listing_Margin_Ns;
    static quint64 listings_made = 0;
    listing.generation = ++listings_made;
    *generation = listing.generation;
    return files;
}

const char* const Temporary_Prefix = "brackenlead-mail-";

// The temporary folders of attachments that programs killed before their
// end left behind (a folder's name carries its process's id).
void Remove_Stale_Temporary_Folders()
{
    static const bool done = [] {
        const QDir temp(QDir::tempPath());
        for (const QString& name : temp.entryList({QString(Temporary_Prefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QStringList parts = name.mid(qstrlen(Temporary_Prefix)).split('-');
            bool ok = false;
            const qint64 pid = parts.size() == 2 ? parts.first().toLongLong(&ok) : 0;
            if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
                continue;
            if (kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                QDir(temp.filePath(name)).removeRecursively();
        }
        return true;
    }();
    Q_UNUSED(done);
}

// The file may have moved between new/ and cur/ since the fetch.
QString Locate(const QString& store, const QString& path, const QString& unique_name)
{
    if (QFileInfo(path).isFile())
        return path;
    for (const char* sub : {"/cur", "/new"}) {
        const QDir dir(store + sub);
        for (const QString& entry : dir.entryList(QDir::Files)) {
            if (Maildir_Unique_Name(entry) == unique_name)
                return dir.filePath(entry);
        }
    }
    return QString();
}

Mail_Content Read_Message(const QString& store, const QString& path, const QString& unique_name,
                         const QString& attachment_prefix)
{
    const QString file = Locate(store, path, unique_name);
    if (file.isEmpty())
        throw MAPI_Error("The message " + unique_name + " is no longer in the mail store.");
    return Parse_Mail_File(file, unique_name, attachment_prefix);
}

// Empty once its copy was taken away; else with the copy in it.
void Remove_Folder(const QString& folder)
{
    if (!QDir().rmdir(folder))
        QDir(folder).removeRecursively();
}

// What reading a message came to: its content, or why there is none.
struct Read_Result {
    std::shared_ptr<const Mail_Content> content;
    QString error;
};

// One read ahead, on a readers' thread. A read given up meanwhile takes
// its copies with it; each read's end wakes a caller that waits for one.
void Read_Aside(QPromise<Read_Result>& promise, const QString& store, const QString& path,
                const QString& unique_name, const QString& copies, QSemaphore* ended)
{
    const auto told = qScopeGuard([ended] { ended->release(); });
    // Given up before it began (a cancelled task still runs): nothing to read.
    if (promise.isCanceled())
        return;
    Read_Result result;
    try {
        result.content = std::make_shared<Mail_Content>(Read_Message(store, path, unique_name, copies));
    } catch (const std::exception& e) {
        result.error = Error_Description(e);
    }
    const std::shared_ptr<const Mail_Content> content = result.content;
    if (!promise.addResult(std::move(result)) && content) {
        for (qsizetype i = 0; i < content->Attachments.size(); ++i)
            Remove_Folder(copies + "-" + QString::number(i));
    }
}

} // namespace

QString Mail_Store_Folder()
{
    const QString folder = qEnvironmentVariable("MAILDIR");
    if (!folder.isEmpty())
        return QDir::cleanPath(folder);
    return QDir::homePath() + "/Maildir";
}

QString Safe_Attachment_Name(const QString& Name)
{
    QString name = Name;
    name.replace('\\', '/');
    name = name.mid(name.lastIndexOf('/') + 1);
    QString plain;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        plain += c;
    }
    plain = plain.trimmed();
    if (plain.isEmpty() || plain == "." || plain == "..")
        plain = "attachment";
    // Keep within what a file system takes for one name, extension kept: the
    // part before it is cut in one pass, between whole characters.
    constexpr qsizetype Limit = 200;
    if (plain.toUtf8().size() <= Limit)
        return plain;
    const qsizetype dot = plain.lastIndexOf('.');
    const bool extension = dot > 0 && plain.size() - dot < 20;
    const QString kept = extension ? plain.mid(dot) : QString();
    const QStringView stem = QStringView(plain).left(extension ? dot : plain.size());
    const qsizetype room = Limit - kept.toUtf8().size();
    qsizetype bytes = 0, end = 0;
    while (end < stem.size()) {
        const char32_t c = stem.at(end).isHighSurrogate() && end + 1 < stem.size() && stem.at(end + 1).isLowSurrogate()
            ? QChar::surrogateToUcs4(stem.at(end), stem.at(end + 1))
            : stem.at(end).unicode();
        const qsizetype length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + length > room)
            break;
        bytes += length;
        end += c >= 0x10000 ? 2 : 1;
    }
    return stem.left(end).toString() + kept;
}

void MAPISession::SignOn()
{
    const QString folder = Mail_Store_Folder();
    // The user's way out: which folder is read is theirs to choose.
    const QString choice = " $MAILDIR chooses the mail store (else ~/Maildir).";
    const QFileInfo store(folder);
    if (!store.exists())
        throw MAPI_Error("There is no mail store at " + folder + ": the folder does not exist." + choice);
    if (!store.isDir())
        throw MAPI_Error("The mail store " + folder + " is not a Maildir: it is a file, not a folder." + choice);
    const QFileInfo cur(folder + "/cur");
    const QFileInfo fresh(folder + "/new");
    QStringList missing;
    for (const QFileInfo& part : {cur, fresh}) {
        if (!part.isDir())
            missing << part.fileName() + "/";
    }
    if (!missing.isEmpty())
        throw MAPI_Error("The folder " + folder + " is not a Maildir: it has no " + missing.join(" and no ")
                         + " folder." + choice);
    if (!cur.isReadable() || !fresh.isReadable() || !QDir(cur.filePath()).isReadable()
        || !QDir(fresh.filePath()).isReadable())
        throw MAPI_Error("The mail store at " + folder + " cannot be read." + choice);
    folder_ = folder;
    session_id_ = ++next_session_id;
}

void MAPISession::SignOff()
{
    session_id_ = 0;
}

struct MAPIMessages::Stored_Message {
    int serial = 0;
    // Each reading puts its attachments' copies in folders of its own, so a
    // removal of an earlier reading's, still pending, never meets them.
    int readings = 0;
    QString copies;   // the last reading's folder prefix
    QString path;
    QString unique_name;
    qint64 delivered = 0;
    bool seen = false;
    mutable QDateTime received;   // delivered as local time, once asked for
    // A read ahead not taken yet; what it came to is the owner's to take.
    std::optional<QFuture<Read_Result>> reading;
    std::shared_ptr<const Mail_Content> content;
    QString error;   // why the read ahead could not read it
    bool failed = false;

    bool Unread() const { return !reading && !content && !failed; }

    void Forget()
    {
        content.reset();
        error.clear();
        failed = false;
    }

    // Ends the read ahead, if any: what it came to is taken (a read not
    // begun is done here), or, given up, what it had not come to is not.
    void End_Reading(bool give_up)
    {
        if (!reading)
            return;
        QFuture<Read_Result> done = *reading;
        reading.reset();
        if (give_up)
            done.cancel();
        done.waitForFinished();
        if (done.resultCount() == 0)
            return;
        const Read_Result result = done.result();
        failed = !result.content;
        error = result.error;
        content = result.content;
        if (content)
            path = content->Path;
    }

    QString Next_Copies(const QString& temp)
    {
        copies = temp + "/" + QString::number(serial) + "." + QString::number(++readings);
        return copies;
    }
};

// Removes folders on a thread of its own, in the order given. On a disk
// that discards what is freed, one removal can take longer than a batch of
// filing; nothing needs to wait for it. Ends once everything given is removed.
class MAPIMessages::Folder_Remover {
public:
    Folder_Remover() { pool_.setMaxThreadCount(1); }

    void Remove(const QString& folder)
    {
        pool_.start([folder] { Remove_Folder(folder); });
    }

private:
    QThreadPool pool_;
};

// The reads ahead of the caller, in the caller's order, never more than a
// few past the one it asked for last: each a task of the readers' pool,
// what it came to in its message's future.
struct MAPIMessages::Readers {
    static constexpr int Ahead = 24;

    // A future has no wait with a time limit: a caller that waits so wakes
    // at each read's end to look again.
    QSemaphore ended;
    QThreadPool pool;   // after ended: it waits for its reads as it goes
    QList<std::shared_ptr<Stored_Message>> order;
    QHash<const Stored_Message*, int> position;
    int next = 0;       // the first of order not handed to the pool yet
    int wanted = 0;
    QString store, temp;

    // Hands the pool the reads up to a few past the one asked for last.
    void Start()
    {
        for (; next < order.size() && next <= wanted + Ahead; ++next) {
            Stored_Message& message = *order.at(next);
            if (!message.Unread())
                continue;   // read meanwhile, or failed
            message.reading = QtConcurrent::run(&pool, Read_Aside, store, message.path, message.unique_name,
                                                message.Next_Copies(temp), &ended);
        }
    }

    // The caller asks for a message: the reads may go up to a few past it.
    void Want(const Stored_Message& message)
    {
        const int at = position.value(&message, -1);
        if (at > wanted) {
            wanted = at;
            Start();
        }
    }
};

MAPIMessages::MAPIMessages() = default;

MAPIMessages::~MAPIMessages()
{
    Stop_Reading_Ahead();
}

void MAPIMessages::Set_Session(const MAPISession* session)
{
    session_ = session;
}

qint64 MAPIMessages::SessionID() const
{
    return session_ ? session_->SessionID() : 0;
}

void MAPIMessages::Fetch()
{
    if (SessionID() == 0)
        throw MAPI_Error("Not signed on to the mail store.");
    Stop_Reading_Ahead();
    const QString store = session_->Store_Folder();
    QList<Listed_File> listed[2];
    quint64 generations[2] = {0, 0};
    const char* const subs[2] = {"/new", "/cur"};
    const auto list = [&] {
        Remove_Stale_Temporary_Folders();
        for (int f = 0; f < 2; ++f)
            listed[f] = List_Folder(store + subs[f], store, &generations[f]);
    };
    // A changed folder is listed aside: thousands of new names on a busy
    // disk take a while. Unchanged ones are handed back at once.
    if (Listing_Holds(store + subs[0]) && Listing_Holds(store + subs[1]))
        list();
    else
        Run_Letting_Events(list);
    const Fetched fetched{store, generations[0], generations[1], FetchUnreadOnly};
    Fetched all = fetched;
    all.unread_only = false;
    if (fetched == fetched_ || (FetchUnreadOnly && all == fetched_)) {
        // Neither folder changed since the last fetch: the same messages (or
        // the unread ones of them), read afresh when asked.
        QList<std::shared_ptr<Stored_Message>> kept;
        kept.reserve(messages_.size());
        for (const std::shared_ptr<Stored_Message>& message : std::as_const(messages_)) {
            if (FetchUnreadOnly && message->seen)
                continue;
            message->Forget();
            kept << message;
        }
        messages_ = kept;
        fetched_ = fetched;
    } else {
        QList<std::shared_ptr<Stored_Message>> found;
        int serial = 0;
        for (int f = 0; f < 2; ++f) {
            const QString folder = store + subs[f];
            found.reserve(found.size() + listed[f].size());
            for (const Listed_File& file : std::as_const(listed[f])) {
                if (FetchUnreadOnly && file.seen)
                    continue;
                auto message = std::make_shared<Stored_Message>();
                message->serial = ++serial;
                message->path = folder + "/" + file.name;
                message->unique_name = file.unique;
                message->delivered = file.delivered;
                message->seen = file.seen;
                found << std::move(message);
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            if (a->delivered != b->delivered)
                return a->delivered < b->delivered;
            return a->unique_name < b->unique_name;
        });
        messages_ = found;
        fetched_ = fetched;
    }
    // The attachments' copies of the last fetch go with it, after the
    // removals given before.
    if (temp_ && temp_->isValid()) {
        temp_->setAutoRemove(false);
        Remove_Later(temp_->path());
    }
    temp_.reset();
    MsgIndex = 0;
    AttachmentIndex = 0;
}

int MAPIMessages::MsgCount() const
{
    return int(messages_.size());
}

MAPIMessages::Stored_Message& MAPIMessages::Current() const
{
    if (MsgIndex < 0 || MsgIndex >= messages_.size())
        throw MAPI_Error(QString("There is no message number %1.").arg(MsgIndex));
    return *messages_.at(MsgIndex);
}

QString MAPIMessages::Temporary_Folder() const
{
    if (!temp_) {
        // Made aside, as a new folder on a busy disk can take a while.
        const QString pattern = QDir::tempPath() + "/" + Temporary_Prefix
            + QString::number(QCoreApplication::applicationPid()) + "-XXXXXX";
        std::unique_ptr<QTemporaryDir> made;
        Run_Letting_Events([&] { made = std::make_unique<QTemporaryDir>(pattern); });
        // One made by an event meanwhile stays in use.
        if (!temp_)
            temp_ = std::move(made);
    }
    if (!temp_->isValid())
        throw MAPI_Error("No temporary folder for the attachments: " + temp_->errorString());
    return temp_->path();
}

void MAPIMessages::Read_Ahead(const QList<int>& Indexes)
{
    Stop_Reading_Ahead();
    if (Indexes.isEmpty() || !session_)
        return;
    Init_GMime();
    auto readers = std::make_unique<Readers>();
    readers->store = session_->Store_Folder();
    readers->temp = Temporary_Folder();
    for (int index : Indexes) {
        if (index < 0 || index >= messages_.size())
            continue;
        const std::shared_ptr<Stored_Message>& message = messages_.at(index);
        if (!message->Unread() || readers->position.contains(message.get()))
            continue;
        readers->position.insert(message.get(), int(readers->order.size()));
        readers->order << message;
    }
    readers->pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 4));
    readers_ = std::move(readers);
    readers_->Start();
}

void MAPIMessages::Stop_Reading_Ahead()
{
    if (!readers_)
        return;
    // The reads not begun are given up at once; those under way end first.
    for (const std::shared_ptr<Stored_Message>& message : std::as_const(readers_->order)) {
        if (message->reading)
            message->reading->cancel();
    }
    for (const std::shared_ptr<Stored_Message>& message : std::as_const(readers_->order))
        message->End_Reading(true);
    readers_.reset();
}

MAPIMessages::Stored_Message* MAPIMessages::Asked_Ahead(int Index)
{
    if (Index < 0 || Index >= messages_.size())
        return nullptr;
    Stored_Message& message = *messages_.at(Index);
    if (!readers_ || !readers_->position.contains(&message))
        return nullptr;
    readers_->Want(message);
    return message.reading ? &message : nullptr;
}

bool MAPIMessages::Wait_Until_Read(int Index, int Milliseconds)
{
    const Stored_Message* message = Asked_Ahead(Index);
    if (!message)
        return true;
    const QFuture<Read_Result>& reading = *message->reading;
    const QDeadlineTimer deadline(Milliseconds);
    while (!reading.isResultReadyAt(0) && !reading.isFinished()) {
        if (!readers_->ended.tryAcquire(1, int(deadline.remainingTime())))
            break;
    }
    return reading.isResultReadyAt(0) || reading.isFinished();
}

QFuture<void> MAPIMessages::Reading(int Index)
{
    const Stored_Message* message = Asked_Ahead(Index);
    return message ? QFuture<void>(*message->reading) : QtFuture::makeReadyFuture();
}

const Mail_Content& MAPIMessages::Parsed() const
{
    Stored_Message& message = Current();
    const QString store = session_ ? session_->Store_Folder() : QString();
    const QString temp = Temporary_Folder();
    if (readers_)
        readers_->Want(message);
    message.End_Reading(false);
    if (message.failed)
        throw MAPI_Error(message.error);
    if (!message.content) {
        auto content = std::make_shared<Mail_Content>(
            Read_Message(store, message.path, message.unique_name, message.Next_Copies(temp)));
        message.path = content->Path;
        message.content = content;
    }
    return *message.content;
}

void MAPIMessages::Remove_Later(const QString& folder)
{
    if (!remover_)
        remover_ = std::make_unique<Folder_Remover>();
    remover_->Remove(folder);
}

void MAPIMessages::Release(int Index)
{
    if (Index < 0 || Index >= messages_.size())
        return;
    Stored_Message& message = *messages_.at(Index);
    message.End_Reading(true);
    if (message.content && temp_) {
        for (int i = 0; i < message.content->Attachments.size(); ++i)
            Remove_Later(message.copies + "-" + QString::number(i));
    }
    message.Forget();
}

QString MAPIMessages::MsgID() const
{
    return Current().unique_name;
}

QDateTime MAPIMessages::MsgDateReceived() const
{
    const Stored_Message& message = Current();
    if (!message.received.isValid())
        message.received = QDateTime::fromSecsSinceEpoch(message.delivered);
    return message.received;
}

QDateTime MAPIMessages::MsgDate() const { return Parsed().Date; }
QString MAPIMessages::MsgSubject() const { return Parsed().Subject; }
QString MAPIMessages::MsgNoteText() const { return Parsed().Text; }
QString MAPIMessages::MsgOrigAddress() const { return Parsed().Address; }
QString MAPIMessages::MsgOrigDisplayName() const { return Parsed().Name; }
QString MAPIMessages::MsgOrigHeader() const { return Parsed().From_Header; }
QString MAPIMessages::MsgFilePath() const { return Parsed().Path; }
bool MAPIMessages::MsgHasHeaders() const { return Parsed().Has_Headers; }
int MAPIMessages::AttachmentCount() const { return int(Parsed().Attachments.size()); }

int MAPIMessages::AttachmentsLeftOut() const { return Parsed().Attachments_Left_Out; }

const Mail_Attachment& MAPIMessages::Current_Attachment() const
{
    const Mail_Content& message = Parsed();
    if (AttachmentIndex < 0 || AttachmentIndex >= message.Attachments.size())
        throw MAPI_Error(QString("There is no attachment number %1.").arg(AttachmentIndex));
    return message.Attachments.at(AttachmentIndex);
}

QString MAPIMessages::AttachmentName() const
{
    return Current_Attachment().Name;
}

QString MAPIMessages::AttachmentPathName() const
{
    const auto written = [this] {
        const Mail_Attachment& attachment = Current_Attachment();
        if (!attachment.Error.isEmpty())
            throw MAPI_Error(attachment.Error);
        return attachment.Written;
    };
    if (const QString path = written(); QFileInfo::exists(path))
        return path;
    // Its copy was taken away: the message is read again.
    const_cast<MAPIMessages*>(this)->Release(MsgIndex);
    return written();
}

bool MAPIMessages::AttachmentTruncated() const
{
    return Current_Attachment().Truncated;
}

void MAPIMessages::Delete()
{
    Stored_Message& message = Current();
    const QString file = Locate(session_ ? session_->Store_Folder() : QString(), message.path, message.unique_name);
    if (!file.isEmpty() && !QFile::remove(file))
        throw MAPI_Error("The message " + message.unique_name + " cannot be deleted.");
    messages_.removeAt(MsgIndex);
    fetched_ = {};
}

void MAPIMessages::Compose()
{
    RecipAddress.clear();
    RecipDisplayName.clear();
    ComposeSubject.clear();
    ComposeNoteText.clear();
    ComposeMessageID.clear();
    ComposeFromAddress.clear();
    ComposeFromName.clear();
    attachments_out_.clear();
}

void MAPIMessages::Add_Attachment(const QString& Path_Name, const QString& Name)
{
    attachments_out_ << Attachment_Out{Path_Name, Name};
}

int MAPIMessages::Compose_Attachment_Count() const
{
    return int(attachments_out_.size());
}

QByteArray MAPIMessages::Composed_Message() const
{
    if (RecipAddress.trimmed().isEmpty())
        throw MAPI_Error("The message has no recipient.");
    Outgoing_Mail mail;
    mail.From_Address = ComposeFromAddress;
    mail.From_Name = ComposeFromName;
    mail.To_Address = RecipAddress;
    mail.To_Name = RecipDisplayName;
    mail.Subject = ComposeSubject;
    mail.Text = ComposeNoteText;
    mail.Message_ID = ComposeMessageID;
    mail.Date = Now();
    for (const Attachment_Out& file : attachments_out_)
        mail.Files << Outgoing_Mail::File{file.Path_Name, file.Name};
    return Compose_Mail(mail);
}

namespace {

// What the user is told when no mail program can be run, whole in one message.
QString No_Mail_Program(const QString& command, bool configured, const QString& why)
{
    const QString which = configured ? "$SENDMAIL names \"" + command + "\", which cannot be run (" + why + ")"
                                     : "there is no " + command.section(' ', 0, 0) + " on this computer";
    return "No mail program was found to send the e-mail: " + which
           + ". Install a sendmail-compatible mail program (for example the package msmtp-mta, set up for your "
             "mail server), or set $SENDMAIL to the command of the one you use.";
}

// How long a mail program under way is given after Exit.
constexpr int Exit_Wait_Ms = 5000;

} // namespace

void MAPIMessages::Send()
{
    const QByteArray message = Composed_Message();
    const QString configured = qEnvironmentVariable("SENDMAIL").trimmed();
    const QString command = configured.isEmpty() ? QString("/usr/sbin/sendmail -t -i") : configured;
    QStringList arguments = QProcess::splitCommand(command);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const QString found = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(found);
    if (found.isEmpty() || !info.isFile() || !info.isExecutable())
        throw Mail_Program_Error(No_Mail_Program(command, !configured.isEmpty(), "no such program"));
    QProcess sendmail;
    bool failed_to_start = false;
    QObject::connect(&sendmail, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed_to_start = true;
    });
    // The waits below look again as soon as the program starts or ends.
    QObject::connect(&sendmail, &QProcess::stateChanged, [] { Wake_Waits(); });
    sendmail.start(found, arguments);
    Wait_Until([&] { return failed_to_start || sendmail.state() != QProcess::Starting; }, 60);
    // After Exit the waits above hand out no events: the program is waited
    // for as it is, a few seconds at most, so a message it took is known sent.
    if (Program_Ending() && !failed_to_start)
        sendmail.waitForStarted(Exit_Wait_Ms);
    if (failed_to_start || sendmail.state() == QProcess::Starting) {
        sendmail.kill();
        throw Mail_Program_Error(No_Mail_Program(command, !configured.isEmpty(), sendmail.errorString()));
    }
    sendmail.write(message);
    sendmail.closeWriteChannel();
    bool finished = Wait_Until([&] { return sendmail.state() == QProcess::NotRunning; }, 300);
    if (!finished && Program_Ending())
        finished = sendmail.waitForFinished(Exit_Wait_Ms);
    if (!finished) {
        sendmail.kill();
        sendmail.waitForFinished(2000);
        throw Mail_Program_Error("The mail program " + program + " did not finish.");
    }
    const QString errors = QString::fromLocal8Bit(sendmail.readAllStandardError()).trimmed();
    if (sendmail.exitStatus() != QProcess::NormalExit)
        throw MAPI_Error("The mail program " + program + " stopped: " + errors);
    if (sendmail.exitCode() != 0)
        throw MAPI_Error(QString("The mail program %1 failed (exit status %2)%3")
                             .arg(program)
                             .arg(sendmail.exitCode())
                             .arg(errors.isEmpty() ? QString(".") : ": " + errors));
}

#include "window/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// A delay as the user reads it in a message.
QString Duree(int ms) {
    return ms % 1000 == 0 ? QString("%1 s").arg(ms / 1000) : QString("%1 ms").arg(ms);
}

// Why a finished request brought no whole page, in the user's words (the network library's own
// texts are English and name its internals); empty when the page came whole. received counts
// the bytes of the answer that arrived.
QString WhyNoPage(const QNetworkReply& reply, qint64 received) {
    switch (reply.error()) {
    case QNetworkReply::TooManyRedirectsError:
        return QString("trop de redirections");
    case QNetworkReply::InsecureRedirectError:
        return QString("redirection vers une adresse non sécurisée");
    default:
        break;
    }
    // The network library reports some statuses as errors and lets others through as pages.
    const int statut = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (statut != 0 && (statut < 200 || statut > 299))
        return QString("le serveur a répondu %1 %2")
            .arg(statut)
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
            .trimmed();
    // An answer cut before the length it announced may come without any error. A compressed
    // one is counted once inflated, and cannot be compared with its announced length.
    const QVariant annonce = reply.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray codage = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (annonce.isValid() && (codage.isEmpty() || codage == "identity") &&
        annonce.toLongLong() > received)
        return QString("réponse incomplète (%1 octets reçus sur %2 annoncés)")
            .arg(received)
            .arg(annonce.toLongLong());
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return QString();
    case QNetworkReply::ConnectionRefusedError:
        return QString("connexion refusée");
    case QNetworkReply::RemoteHostClosedError:
        return QString("connexion coupée par le serveur");
    case QNetworkReply::HostNotFoundError:
        return QString("serveur introuvable");
    case QNetworkReply::TimeoutError:
        return QString("le serveur ne répond pas");
    case QNetworkReply::SslHandshakeFailedError:
        return QString("échec de la connexion sécurisée");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QString("réseau indisponible");
    case QNetworkReply::ProxyConnectionRefusedError:
        return QString("connexion refusée par le proxy");
    case QNetworkReply::ProxyConnectionClosedError:
        return QString("connexion coupée par le proxy");
    case QNetworkReply::ProxyNotFoundError:
        return QString("proxy introuvable");
    case QNetworkReply::ProxyTimeoutError:
        return QString("le proxy ne répond pas");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QString("le proxy demande une identification");
    case QNetworkReply::ProtocolUnknownError:
        return QString("adresse d'un protocole inconnu");
    case QNetworkReply::ProtocolFailure:
        return QString("réponse illisible");
    default:
        return QString("erreur du réseau (%1)").arg(reply.errorString());
    }
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    // The page must come from the site each time: an old quote is worse than none.
    manager_->setCache(nullptr);
}

HttpClient::~HttpClient() = default;

void HttpClient::Get(const QString& url) {
    if (busy_)
        throw HttpError("une requête est déjà en cours", HttpError::Cause::Unreachable);
    busy_ = true;
    const auto libre = qScopeGuard([this] { busy_ = false; });
    body_.clear();

    // Settings are taken at each request, so a change of proxy applies to the next page.
    manager_->setProxy(Proxy.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                       : QNetworkProxy(QNetworkProxy::HttpProxy, Proxy,
                                                       static_cast<quint16>(ProxyPort)));
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    // Deleted here rather than later: a reply left to the event loop could still deliver a
    // packet into the next request's body.
    std::unique_ptr<QNetworkReply> reply(manager_->get(request));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool connected = false;
    bool failed = false;
    bool timedOut = false;
    bool tooLarge = false;

    const auto connectOnce = [&] {
        if (connected)
            return;
        connected = true;
        emit Connected();
    };
    QNetworkReply* r = reply.get();
    // Past the limit, the answer is given up before it is read: what is announced, then what
    // comes.
    const auto refuseBeyond = [&, r](qint64 size) {
        if (size <= kMaxBody)
            return false;
        tooLarge = true;
        r->abort();
        return true;
    };
    connect(r, &QNetworkReply::requestSent, this, connectOnce);
    connect(r, &QNetworkReply::metaDataChanged, this, [&, r] {
        connectOnce();
        refuseBeyond(r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(r, &QNetworkReply::readyRead, this, [&, r] {
        connectOnce();
        if (refuseBeyond(body_.size() + r->bytesAvailable()))
            return;
        body_ += r->readAll();
        emit PacketRecvd();
    });
    const auto fail = [&] {
        if (failed)
            return;
        failed = true;
        emit Failure();
    };
    connect(r, &QNetworkReply::errorOccurred, this, fail);
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The delay holds for the whole request: an answer that drips without end fails as one
    // that never comes.
    connect(&deadline, &QTimer::timeout, this, [&, r] {
        timedOut = true;
        r->abort();
    });

    bool interrupted = false;
    if (!r->isFinished()) {
        if (TimeOut > 0)
            deadline.start(TimeOut);
        loop.exec();
        deadline.stop();
    }
    if (!r->isFinished()) {
        // The wait was cut short (the application is quitting): the request is given up.
        r->disconnect(this);
        r->abort();
        interrupted = true;
        fail();
    }
    if (!failed && body_.size() + r->bytesAvailable() > kMaxBody) {
        tooLarge = true;
        fail();
    }
    if (!failed)
        body_ += r->readAll();
    const QString reason = interrupted ? QString("requête interrompue")
                           : tooLarge  ? QString("réponse de plus de %1 Mo").arg(kMaxBody >> 20)
                           : timedOut ? QString("pas de réponse complète en %1").arg(Duree(TimeOut))
                                      : WhyNoPage(*r, body_.size() + r->bytesAvailable());
    if (!reason.isEmpty())
        fail();
    r->disconnect(this);
    reply.reset();
    if (failed)
        throw HttpError(reason.toStdString(), tooLarge    ? HttpError::Cause::TooLarge
                                              : connected ? HttpError::Cause::Failed
                                                          : HttpError::Cause::Unreachable);
}

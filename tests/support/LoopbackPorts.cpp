#include "support/LoopbackPorts.h"

#include <QRandomGenerator>
#include <QTcpSocket>

bool loopbackPortOpen(int port)
{
    QTcpSocket socket;
    socket.connectToHost(Loopback, quint16(port));
    return socket.waitForConnected(300);
}

bool PortBlock::open(int blockSize, const QList<int> &offsets)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        servers.clear();
        base = 20000 + int(QRandomGenerator::global()->bounded(30000));
        bool ok = true;
        for (int offset : offsets) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(Loopback, quint16(base + offset))) {
                ok = false;
                break;
            }
            servers.push_back(std::move(server));
        }
        for (int i = 0; ok && i < blockSize; ++i)
            if (!offsets.contains(i) && loopbackPortOpen(base + i))
                ok = false;
        if (ok)
            return true;
    }
    return false;
}

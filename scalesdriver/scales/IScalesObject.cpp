#include "IScalesObject.h"

#include "CTarvikComLanPort.h"

IScalesObject::IScalesObject()
    : m_pLink(std::make_unique<CTarvikComLanPort>()) {}

IScalesObject::~IScalesObject() {
    m_pLink->Close();
}

void IScalesObject::SetLink(std::unique_ptr<IScalesLink> link) {
    m_pLink->Close();
    m_pLink = std::move(link);
}

int IScalesObject::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    m_pEventSink = sink;
    if (name == nullptr)
        return 1;
    m_sName = name;
    m_nTcpPort = 0;
    m_nBaudRate = baudRate;
    int result = Connect();
    if (!m_bLeaveConnect)
        Disconnect();
    return result;
}

int IScalesObject::OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) {
    m_pEventSink = sink;
    if (host == nullptr)
        return 1;
    m_sName = host;
    m_nBaudRate = 0;
    m_nTcpPort = tcpPort;
    int result = Connect();
    ReleaseConnection();
    return result;
}

int IScalesObject::Connect() {
    Disconnect();
    int opened = m_nTcpPort < 1 ? m_pLink->OpenCom(m_sName) : m_pLink->OpenTcp(m_sName, m_nTcpPort);
    return opened == 0 ? 0 : 1;
}

int IScalesObject::ConnectWithLine(int parity, int byteSize, int stopBits) {
    int result = IScalesObject::Connect();
    m_pLink->SetBaudRate(m_nBaudRate);
    m_pLink->SetParity(parity);
    m_pLink->SetByteSize(byteSize);
    m_pLink->SetStopBits(stopBits);
    return result;
}

int IScalesObject::Disconnect() {
    m_pLink->Close();
    return 0;
}

int IScalesObject::PressT() {
    return 5;
}

int IScalesObject::SetZero() {
    return 5;
}

int IScalesObject::SetPrice(int /*price*/) {
    return 5;
}

bool IScalesObject::IsMatch(const char* text) const {
    return text != nullptr && (m_sNum == text || m_sName == text);
}

int IScalesObject::SetNum(const char* num) {
    if (num != nullptr)
        m_sNum = num;
    return 0;
}

int IScalesObject::SetLeaveConnect(int leaveConnect) {
    m_bLeaveConnect = leaveConnect;
    return 0;
}

int IScalesObject::GetLinkState() const {
    return m_pLink->GetLinkState();
}

std::string IScalesObject::EventSource() const {
    if (!m_bEventSourceWithPort)
        return "EventScales";
    return "EventScales:" + m_sName + (m_nTcpPort >= 1 ? ":" + std::to_string(m_nTcpPort) : std::string());
}

int IScalesObject::EnsureConnected() {
    if (GetLinkState() == 0)
        return 0;
    return Connect();
}

int IScalesObject::ReleaseConnection() {
    if (!m_bLeaveConnect)
        Disconnect();
    return 0;
}

import QtQuick
Rectangle { width: 470; height: 620; color: "#FFFAF7" }

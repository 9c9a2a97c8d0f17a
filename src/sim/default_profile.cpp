// The machine a new user starts on, written in the profile format itself so that it is parsed
// by the same code as a user's file (and a test makes sure it parses).
#include "sim/default_profile_text.h"
#include "sim/profile.h"

namespace sim {

// Returns the text itself, which lives as long as the program. Several of its entries have to
// agree when one is edited. The addin channels name function 0:9.0 and its BARs 0 and 2, so the
// matching pci section must keep bar0 to bar3. On the secondary master, attribute 9 repeats the
// 8760 power-on hours, and the failed self-test 2 names LBA 1234567, which is also the first unc
// defect.
const char* defaultProfileText() {
    // Everything up to the closing parenthesis and quote is data, line breaks and the lines
    // starting with # included. A note added in here becomes part of the profile text, and a
    // closing parenthesis directly followed by a quote inside an entry would end the literal
    // early.
    return R"(# The built-in virtual PC.
[machine]
com1 console
com2 none

[channel primary]
base 1F0
control 3F6

[channel secondary]
base 170
control 376

[channel pc3000]
base 100
control 10E

# The add-in controller's two channels: command block at BAR0/BAR2, control block at
# BAR1/BAR3 + 2, as PCI IDE controllers decode them.
[channel addin]
pci 0:9.0
bar 0

[channel addin2]
pci 0:9.0
bar 2

# A healthy 40 GB PATA drive of the ATA-6 era: 28-bit addressing, UDMA-5.
[drive primary master]
model "VPC HD040A ATA-6 DISK"
serial "     VPC0A040000123"
firmware "3.06A"
sectors 78165360
ata-version 6
udma 5
security yes
hpa yes
aam yes
aam-level FE
aam-recommended 80
power-on-hours 2150
rpm 7200
zones 58 55 51 47 43 38 34 30
seek 1.0 8.9 18.0

[atapi primary slave]
model "VIRTUAL DVD-ROM VPC-16X"
serial "VPCCD00042"
firmware "1.02"

# A SATA-era 500 GB drive with 48-bit addressing, a host protected area of 2113 sectors, AAM,
# security, and a handful of defects; its SMART counters and self-test log tell the story.
[drive secondary master]
model "VPC HD500S SATA DISK"
serial "VPC5S0001D7734"
firmware "CC1H"
sectors 976771055
native-sectors 976773168
lba48 yes
ata-version 8
sata yes
udma 6
hpa yes
aam yes
aam-level FE
aam-recommended 80
apm yes
apm-level 80
security yes
extended-test-minutes 95
power-on-hours 8760
rpm 7200
zones 125 118 110 101 92 82 71 60
seek 0.8 8.5 17.0
defect unc 1234567
defect pending 30000000 count 3
defect format 123456789
defect slow 250000000 ms 300
defect slow 400000000 count 8 ms 120
defect unc 800000000 count 2
attribute 1 000F 110 99 6 1834201
attribute 3 0003 97 97 0 0
attribute 4 0032 100 100 20 1211
attribute 5 0033 100 100 36 12
attribute 7 000F 84 60 30 294011873
attribute 9 0032 91 91 0 8760
attribute 10 0013 100 100 97 0
attribute 12 0032 100 100 20 1198
attribute 187 0032 97 97 0 3
attribute 194 0022 38 45 0 38
attribute 195 001A 53 44 0 1834201
attribute 196 0032 100 100 0 12
attribute 197 0012 100 100 0 4
attribute 198 0010 100 100 0 3
attribute 199 003E 200 200 0 0
self-test 1 00 8012
self-test 2 73 8500 1234567
self-test 1 00 8702

# An older 8 GB drive on the PC-3000 board's ports.
[drive pc3000 master]
model "VPC HD008 ATA-4"
serial "VPC008000077"
firmware "A5.2"
sectors 16514064
ata-version 4
udma 2
pio 4
write-cache on
power-on-hours 30125
rpm 5400
zones 18 16 14 12 10
seek 2.0 11.0 22.0
defect unc 16000000

# An 80 GB drive behind the add-in controller.
[drive addin master]
model "VPC HD080S SATA DISK"
serial "VPC080S00420"
firmware "2.0"
sectors 156301488
lba48 yes
ata-version 7
sata yes
udma 6
security yes
hpa yes
power-on-hours 410
zones 78 70 61 50 42
seek 0.9 8.9 18.0

# PCI bus 0: host bridge, LPC bridge and IDE function of an ICH5, the add-in RAID-class
# controller and a network card.
[pci 0:0.0]
vendor 8086
device 2570
class 060000
revision 02
command 0006

[pci 0:1F.0]
vendor 8086
device 24D0
class 060100
revision 02
multifunction yes
command 000F

[pci 0:1F.1]
vendor 8086
device 24DB
class 01018A
revision 02
multifunction yes
command 0005
bar4 io FFA0 16
ide-timing A307 A307
irq 14 1

[pci 0:9.0]
vendor 1095
device 0680
class 010400
revision 02
subsystem 1095 0680
command 0007
bar0 io D000 8
bar1 io D400 4
bar2 io D800 8
bar3 io DC00 4
bar4 io E000 16
bar5 mem FEBFF000 256
irq 11 1

[pci 0:A.0]
vendor 10EC
device 8139
class 020000
revision 10
subsystem 10EC 8139
command 0007
bar0 io C000 256
bar1 mem FEBFE000 256
irq 10 1
)";
}

// Parses the text anew on each call and returns the result by value, so a caller may change its
// profile without affecting the next one.
Profile defaultProfile() {
    Profile p;
    // Takes the parser's message, which goes no further than this function: a caller would see a
    // failure as an empty Profile.
    std::string error;
    // The text above is part of the program; a test guarantees that it parses.
    if (!parseProfile(defaultProfileText(), &p, &error)) return Profile{};
    // Reached only after a full parse. The failure path returns a fresh Profile, so a half-filled
    // one never leaves this function.
    return p;
}

}  // namespace sim

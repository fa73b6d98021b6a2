; The sample program of the simulated PLC "plc1".
; A 1-second blinker on Y0: T0 runs while T1 is off, T1 runs while T0 is on.
LDI T1
OUT T0 K10
LD T0
OUT T1 K10
LD T0
OUT Y0
; A counter of the rising edges of X0, its current value copied into D0.
LD X0
OUT C0 K32767
LD SM400
MOV C0 D0
END
